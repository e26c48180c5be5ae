#pragma once

#include <QFont>
#include <QString>

namespace kestrova::platform {

// The face that stands for a requested one. "宋体" (SimSun) resolves to SimSun where it is
// installed, else to a Song/Ming face ("AR PL UMing CN"), else Noto Serif CJK SC, else any
// face that covers Chinese; other names resolve to themselves. Every font of the program,
// the controls' and the canvas's, takes its face from here.
QString ResolveFace(const QString& face);

// Whether a family is installed, as fontconfig offers it to Qt: by its name in any case, or by
// another name of the family (a localised one). Needs a QGuiApplication.
bool HasFamily(const QString& family);
// The installed family whose name is closest to `family` (fewest letters to change, in any
// case); empty when none is installed.
QString ClosestFamily(const QString& family);

// Loads a TrueType or OpenType file for the run (once for each path) and gives the family of
// its first face, to draw in by that name. Empty, with a one-line message naming the file in
// `error`, for a file that cannot be read or that holds no face Qt reads. Needs a
// QGuiApplication.
QString LoadFontFile(const QString& path, QString& error);

// The control font "宋体" at a point size with the given styles.
QFont SongFont(double pointSize, bool bold = false, bool italic = false, bool underline = false,
               bool strikeOut = false);

}  // namespace kestrova::platform
