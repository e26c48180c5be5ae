#pragma once

#include <QFont>
#include <QString>

namespace kestrova::platform {

// The face that stands for a requested one. "宋体" (SimSun) resolves to SimSun where it is
// installed, else to a Song/Ming face ("AR PL UMing CN"), else Noto Serif CJK SC, else any
// face that covers Chinese; other names resolve to themselves. Every font of the program,
// the controls' and the canvas's, takes its face from here.
QString ResolveFace(const QString& face);

// The control font "宋体" at a point size with the given styles.
QFont SongFont(double pointSize, bool bold = false, bool italic = false, bool underline = false,
               bool strikeOut = false);

}  // namespace kestrova::platform
