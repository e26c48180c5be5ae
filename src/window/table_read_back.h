#pragma once

#include <QString>

#include "window/read_table_dialog.h"

namespace kestrova {

class WindowHost;

// 编辑 → 读入字模 and 从输出框读入: reads the tables of a text, lets the user take one way to
// read one of them in the dialog, and puts its dots into the window with the layout that
// gives the table back. A text that holds no table is refused with a message, changing
// nothing.
class TableReadBack {
  public:
    explicit TableReadBack(WindowHost& window);

    void ReadClipboard();
    void ReadOutputBox();
    void Read(const QString& text);

    // What tables read back are compared with, made on first use.
    const CandidateSetCache& Candidates() const { return candidateSet_; }

  private:
    WindowHost& window_;
    CandidateSetCache candidateSet_;
};

}  // namespace kestrova
