#pragma once

#include <thread>

namespace kestrova {

// What the program does differently on each system before and after it makes its
// application (app_system_posix.cpp, app_system_win.cpp).

// Before the application: the Qt platform, unless the environment names one. On Windows the
// characters drawn on the canvas are rasterised with FreeType, as on Linux, so that the same
// font file gives the same dots; the Windows font engine's outlines differ. Elsewhere Qt's
// own choice.
void ChooseWindowPlatform();

// Before the application: whether the Qt platform the window would open on needs a display
// that is not there. Qt's xcb and wayland platforms abort the program when they find none, so
// the window names the want itself and ends first. The platform is that of a -platform
// argument, then QT_QPA_PLATFORM, then Qt's default; those that draw without a desktop
// (offscreen, minimal, vnc, eglfs, linuxfb...) need none. Never on Windows.
bool DisplayMissing(int argc, char* argv[]);

// The icon of every window: the picture the desktop shows for the program. On Windows it is
// the executable's own resource, which Qt gives every window already.
void SetProgramIcon();

// Before the application and its first thread: how the C library keeps the heap. On Linux one
// arena for all threads; elsewhere the library's own choice.
void ChooseHeapPolicy();

// Once the window is built, before its first paint: gives the heap's free end back to the
// system. Qt reads a 512 KiB table of a face for every size and style it opens and frees it at
// once, and glibc keeps that block, resident, at the end of the heap; the window opens the
// faces of its first screen while it is built, so that the block is not taken again. Nothing
// on Windows.
void ReleaseFreeHeap();

// From before the application to its first font: reads the system's font configuration on a
// thread of its own, so that it is read while the application connects to the display, and Qt
// finds it read. Where Qt reads none (Windows) nothing is started. Ends by waiting for the
// thread, if Wait has not.
class EarlyFontConfiguration {
  public:
    EarlyFontConfiguration();
    ~EarlyFontConfiguration() { Wait(); }
    EarlyFontConfiguration(const EarlyFontConfiguration&) = delete;
    EarlyFontConfiguration& operator=(const EarlyFontConfiguration&) = delete;

    void Wait() {
        if (reader_.joinable()) {
            reader_.join();
        }
    }

  private:
    std::thread reader_;
};

}  // namespace kestrova
