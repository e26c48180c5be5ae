#pragma once

#include <QString>
#include <vector>

#include "glyph/char_code.h"
#include "render/candidate_glyphs.h"

namespace kestrova::bench {

// The folder of the full-size glyph library that main writes before any benchmark runs.
const QString& LibraryFolder();
void SetLibraryFolder(const QString& folder);

// Writes a 94 x 94-record HZK16.dat (282,752 bytes) into a folder; every record has ink.
bool WriteFullLibrary(const QString& folder);

// Records the window's message boxes instead of showing them; MessageCount tells how many
// were raised. A benchmark that meets one is broken.
void CountMessages();
int MessageCount();

}  // namespace kestrova::bench
