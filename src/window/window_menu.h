#pragma once

#include <QAction>
#include <QMenuBar>
#include <array>
#include <vector>

#include "table/table_layout.h"

class QWidget;

namespace kestrova {

class TableExport;
class TableReadBack;
class WindowHost;

// The menu bar above the designed client area and what its items do: 文件 (save, export,
// exit), 编辑 (undo and redo, copy, reading a table back), 选项 (the bit order, the polarity
// and the display presets of the extract's layout) and 帮助 (about). The items hand their
// work to the window and to the parts beside it; undo and redo are attached to the window's
// undo history by the window.
class WindowMenu {
  public:
    WindowMenu(QWidget* window, WindowHost& host, TableReadBack& readBack, TableExport& exporter);

    // The bit order and the polarity checked in the options menu.
    BitOrder SelectedBitOrder() const;
    Polarity SelectedPolarity() const;
    // Checks the layout's bit order and polarity, as a click on each does.
    void SelectBitOrderAndPolarity(const TableLayout& layout);
    // Checks the display preset of the window's layout, and none when no preset has it.
    void ShowPresetOfLayout();

    // --- the menu bar and its items ---
    QMenuBar* mnuBar = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuExport = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuUndo = nullptr;
    QAction* mnuRedo = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuReadTable = nullptr;        // "读入字模(&I)...": a table from the clipboard
    QAction* mnuReadOutput = nullptr;       // "从输出框读入": a table from the output box
    std::array<QAction*, 2> mnuBitOrder{};  // "高位在前", "低位在前"
    std::array<QAction*, 2> mnuPolarity{};  // "亮点为 1", "亮点为 0"
    std::vector<QAction*> mnuPreset;        // one per display preset, in menu order
    QAction* mnuAbout = nullptr;

    // --- handlers ---
    void mnuBitOrder_Click(int index);
    void mnuPolarity_Click(int index);
    void mnuPreset_Click(int index);
    void mnuAbout_Click();

  private:
    void CreateMenuBar(QWidget* window);
    void ConnectMenuBar(TableReadBack& readBack, TableExport& exporter);

    WindowHost& host_;
};

}  // namespace kestrova
