#pragma once

namespace kestrova {

// What the program does differently on each system before and after it makes its
// application (app_system_posix.cpp, app_system_win.cpp).

// Before the application: the Qt platform, unless the environment names one. On Windows the
// characters drawn on the canvas are rasterised with FreeType, as on Linux, so that the same
// font file gives the same dots; the Windows font engine's outlines differ. Elsewhere Qt's
// own choice.
void ChooseWindowPlatform();

// The icon of every window: the picture the desktop shows for the program. On Windows it is
// the executable's own resource, which Qt gives every window already.
void SetProgramIcon();

}  // namespace kestrova
