#pragma once

namespace kestrova::platform {

// Chooses the Qt platform that the tools draw characters on, before their GUI application
// starts: every path of a tool that draws (a table of drawn characters, --identify) calls
// this and nothing else. On Windows the system's own platform, which has the system's fonts,
// drawing them with FreeType as Linux does, so that the same font file gives the same dots
// (it is the only platform the Windows build has: any other fails to start, with a message
// box that waits for a click). Elsewhere the offscreen platform, which needs no display,
// unless QT_QPA_PLATFORM names one.
void ChooseDrawingPlatform();

}  // namespace kestrova::platform
