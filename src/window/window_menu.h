#pragma once

#include <QAction>
#include <QMenuBar>
#include <array>
#include <vector>

#include "render/draw_settings.h"
#include "table/table_layout.h"

class QWidget;

namespace kestrova {

struct LibraryFile;

class TableExport;
class TableReadBack;
class WindowHost;

// The menu bar above the designed client area and what its items do: 文件 (opening a library
// file, save, export, exit), 编辑 (undo and redo, copy, inverting and shifting the dots,
// reading a table back), 选项 (the size
// of the glyphs, the bit order, the polarity and the display presets of the extract's layout,
// and the face, em and place the canvas draws with)
// and 帮助 (about). The items hand their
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
    // Checks the size the window edits, as its items show it; runs no handler.
    void ShowGlyphSize(int size, bool halfWidth);
    // Checks 汉字也用字体绘制 as the settings say; runs no handler.
    void ShowDrawSettings(const DrawSettings& settings);
    // Names the library file the user opened, with its form, on the line under 打开字库.
    void ShowLibrary(const LibraryFile& library);

    // --- the menu bar and its items ---
    QMenuBar* mnuBar = nullptr;
    QAction* mnuOpenLibrary = nullptr;  // "打开字库(&O)..."
    QAction* mnuLibrary = nullptr;      // the library opened, disabled; hidden while none is
    QAction* mnuSave = nullptr;
    QAction* mnuExport = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuUndo = nullptr;
    QAction* mnuRedo = nullptr;
    QAction* mnuCopy = nullptr;
    // The edits of the grid's label and arrow pictures; the window connects them.
    QAction* mnuInvert = nullptr;           // "反色操作(&N)", Ctrl+I
    QAction* mnuShiftLeft = nullptr;        // "左移(&L)", Alt+Left
    QAction* mnuShiftRight = nullptr;       // "右移(&G)", Alt+Right
    QAction* mnuShiftUp = nullptr;          // "上移(&P)", Alt+Up
    QAction* mnuShiftDown = nullptr;        // "下移(&D)", Alt+Down
    QAction* mnuReadTable = nullptr;        // "读入字模(&I)...": a table from the clipboard
    QAction* mnuReadOutput = nullptr;       // "从输出框读入(&B)": a table from the output box
    std::array<QAction*, 4> mnuSize{};      // "12 × 12(&1)" .. "32 × 32(&4)", kWindowGlyphSizes
    QAction* mnuHalfWidth = nullptr;        // "半角字符(&H)"
    QAction* mnuFont = nullptr;             // "字体(&F)...": the face the canvas draws in
    QAction* mnuFontPlace = nullptr;        // "字体大小和位置(&S)...": its em and offset
    QAction* mnuDrawAll = nullptr;          // "汉字也用字体绘制(&H)", checkable
    QAction* mnuDefaultFont = nullptr;      // "恢复默认字体(&R)"
    std::array<QAction*, 2> mnuBitOrder{};  // "高位在前(&M)", "低位在前(&L)"
    std::array<QAction*, 2> mnuPolarity{};  // "亮点为 1(&1)", "亮点为 0(&0)"
    std::vector<QAction*> mnuPreset;        // one per display preset, in menu order, "(&1)"..
    QAction* mnuAbout = nullptr;

    // --- handlers ---
    void mnuOpenLibrary_Click();
    void mnuSize_Click(int index);
    void mnuHalfWidth_Click();
    void mnuBitOrder_Click(int index);
    void mnuPolarity_Click(int index);
    void mnuPreset_Click(int index);
    void mnuFont_Click();
    void mnuFontPlace_Click();
    void mnuDrawAll_Click();
    void mnuDefaultFont_Click();
    void mnuAbout_Click();

  private:
    void CreateMenuBar(QWidget* window);
    // The About box's line of the library file the user opened; empty while none is.
    QString OpenedLibraryText() const;
    void ConnectMenuBar(TableReadBack& readBack, TableExport& exporter);

    WindowHost& host_;
};

}  // namespace kestrova
