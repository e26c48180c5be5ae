#pragma once

#include <QString>

namespace kestrova {

class WindowHost;

// Writing the window's tables to files: 文件 → 保存字模 saves the output box's text, and
// 文件 → 导出字符串 opens the export dialog on the window's layout and library folders.
class TableExport {
  public:
    explicit TableExport(WindowHost& window);

    // Asks for a file and writes the output box's text into it as it stands, in UTF-8, as
    // the tools write an output, its last line ended with a line break; a failure is told in a
    // message and leaves the file as it was. An empty output box is refused with a message,
    // before any dialog.
    void Save();
    // Opens the export dialog, modal to the window but not blocking; it goes when closed.
    void Export();

  private:
    WindowHost& window_;
    QString lastSaveFolder_;  // where the save dialog opens, for this run only
};

}  // namespace kestrova
