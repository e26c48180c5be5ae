#pragma once

#include <QStringList>

namespace kestrova::platform {

// Where a glyph library is looked for, in this order: the program's folder (the build tree, an
// unpacked archive); the user's data folder (~/.local/share/kestrova), so that a library the
// user puts there wins over an installed one; the installed library's folder relative to the
// program (../share/kestrova, whatever the install prefix); then the other data folders
// (/usr/local/share/kestrova, /usr/share/kestrova). Each folder once.
QStringList LibraryFolders();

}  // namespace kestrova::platform
