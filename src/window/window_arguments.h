#pragma once

#include <QString>
#include <QStringList>

#include "table/table_layout.h"

namespace kestrova {

class Form1;

// The window's command line, so that a desktop launcher starts it as a user works with it:
//
//   kestrova --library /x/HZK24S --size 24 --preset ssd1306
//
// --library opens a library file as 文件 → 打开字库 does (and selects its size), --size selects
// one of the sizes of 选项 → 点阵大小 (12, 16, 24, 32) and --preset a display preset of
// 选项 → 显示屏预设 by its short name. Without them the window starts as designed.
struct WindowArguments {
    QString library;                        // empty: none
    int size = 0;                           // 0: none
    const DisplayPreset* preset = nullptr;  // none
    bool help = false;                      // --help: the help text, and no window
    bool version = false;                   // --version: the version, and no window
};

// Reads the arguments (the program's name first). False, with a one-line message in `error`,
// for an unknown option, a missing value, a size the window does not edit or an unknown
// preset.
bool ParseWindowArguments(const QStringList& arguments, WindowArguments& parsed, QString& error);

// What --help prints.
QString WindowHelpText();

// Applies them to a loaded window, in this order: the library, the size, the preset. A library
// file that does not open is refused with the message of 打开字库, and the window goes on.
void ApplyWindowArguments(Form1& form, const WindowArguments& arguments);

}  // namespace kestrova
