#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "animation/scan_animation.h"
#include "glyph/dot_grid.h"
#include "glyph/dot_matrix.h"
#include "glyph/glyph_library.h"
#include "platform/canvas.h"
#include "platform/desktop.h"
#include "platform/gdi.h"
#include "platform/picture_box.h"
#include "render/glyph_renderer.h"
#include "table/table_generator.h"
#include "table/table_layout.h"
#include "window/controls.h"
#include "window/dot_grid_view.h"
#include "window/window_host.h"

namespace kestrova {

class TableExport;
class TableReadBack;
class UndoHistory;
class WindowMenu;

// The one window. It owns the run's state in fields named as the rest of the program knows
// them, and serves its controls' events with thin handlers that call the core and repaint.
// The handlers are split by concern: layout and start-up (form1.cpp), grid and edits
// (form1_grid.cpp), glyph loading and fonts (form1_glyph.cpp), extract and copy
// (form1_table.cpp), animation (form1_animation.cpp). What the window adds beyond its design
// are parts of their own beside it, which reach it only through WindowHost: the menu bar
// (window_menu.h), the undo history (undo_history.h), reading a table back
// (table_read_back.h), and saving and exporting (table_export.h).
class Form1 : public QWidget, private WindowHost {
    Q_OBJECT
  public:
    // Creates the window and its controls in their designed state; Load brings it up. Without
    // the menu bar the window is the designed client area alone: a benchmark's yardstick for
    // what the menu bar costs.
    explicit Form1(QWidget* parent = nullptr, bool withMenuBar = true);
    ~Form1() override;

    // The start-up sequence: layout, palette, syntax, show, grid, canvas, counters.
    void Load();

    // --- state of a run ---
    DotMatrix dots;
    Palette palette{};
    int colorIndex = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    OutputSyntax outputSyntax = OutputSyntax::kAsm;
    RenderFontSelection renderFont;  // hRenderFont, hSavedFont, hCanvasDC
    AnimationState anim;             // animMode, animCell, animCountA, animCountB, animFlag

    // Where the glyph library is looked for, in order: the program's folder first.
    QStringList libraryFolders;
    // How the library file is read; tests put a failing read behind it.
    const LibraryFiles* libraryFiles = &RealLibraryFiles();
    // Glyph loads made by ShowGlyph since start-up (a diagnostic for tests and benchmarks).
    int glyphLoads = 0;

    // --- controls, by their designed names ---
    std::array<QWidget*, 6> picMask{};
    QPushButton* CmdLook = nullptr;
    QTimer* Timer1 = nullptr;
    QGroupBox* frmFont = nullptr;
    QCheckBox* chkBold = nullptr;
    QCheckBox* chkItalic = nullptr;
    QCheckBox* chkUnderline = nullptr;
    QCheckBox* chkStrikeThrough = nullptr;
    DotGridView* picFrame = nullptr;
    ClickLabel* lblMail = nullptr;
    ClickLabel* lblWeb = nullptr;
    ClickLabel* lblReverse = nullptr;
    QGroupBox* frmColor = nullptr;
    std::array<QRadioButton*, 7> optColor{};  // elements 1..6
    QPushButton* cmdOK = nullptr;
    OutputBox* txtOutput = nullptr;
    platform::PictureBox* picOutput = nullptr;
    QPushButton* cmdCopy = nullptr;
    InputBox* txtInput = nullptr;
    QCheckBox* chkWH = nullptr;
    QGroupBox* frmShape = nullptr;
    QRadioButton* optSquare = nullptr;
    QRadioButton* optCircle = nullptr;
    QGroupBox* frmSeq = nullptr;
    std::array<QRadioButton*, 6> optMode{};
    QLabel* lblNotify = nullptr;
    QPushButton* cmdRotateLeft = nullptr;
    QPushButton* cmdRotateRight = nullptr;
    QGroupBox* frmMode = nullptr;
    std::array<QRadioButton*, 2> optASM_C51{};
    ClickLabel* ImageUp = nullptr;
    ClickLabel* ImageLeft = nullptr;
    ClickLabel* ImageDown = nullptr;
    ClickLabel* ImageRight = nullptr;

    // --- beyond the designed window ---
    // The designed client area, below the menu bar; picMask(0) covers it.
    QWidget* clientArea = nullptr;
    // The menu bar and its items; nullptr when the window was made without it.
    WindowMenu* Menu() const { return menu_.get(); }
    // The changes of dots, one step per user action that changed them.
    UndoHistory* History() const { return history_.get(); }
    // Reading tables back into the grid.
    TableReadBack* ReadBack() const { return readBack_.get(); }

    // --- procedures ---
    void InitLayout();
    void InitPalette();
    void BuildDotGrid();
    void RefreshDotGrid();
    void RepaintCell(int row, int col);
    void StopAnimation();
    void InitCanvas(platform::Canvas* canvas);
    void ApplyRenderFont(platform::Canvas* canvas);
    void ReleaseRenderFont();
    void ShowGlyph(platform::Canvas* canvas, const QString& text);
    LibraryStatus LoadLibraryGlyph(const std::string& cp936Text);
    // The scan mode of the selected option button.
    ScanMode SelectedScanMode() const;
    // The layout of the extract: the selected scan mode option, and the bit order and the
    // polarity of the options menu.
    TableLayout SelectedLayout() const override;
    // Selects the layout's scan mode option, bit order and polarity, as a click on each does.
    void SelectLayout(const TableLayout& layout) override;
    // The style the style boxes give the rendering font.
    RenderStyle SelectedRenderStyle() const override;

    // --- handlers ---
    void Form_Unload();
    void lblMail_Click();
    void lblWeb_Click();
    void optColor_Click(int index);
    void optSquare_Click();
    void optCircle_Click();
    void picFrame_MouseDown(int button, int shift, double x, double y);
    void lblReverse_Click();
    void cmdRotateLeft_Click();
    void cmdRotateRight_Click();
    void ImageLeft_Click();
    void ImageRight_Click();
    void ImageUp_Click();
    void ImageDown_Click();
    void CmdLook_Click();
    void Timer1_Timer();
    void txtInput_Change();
    void txtInput_GotFocus();
    void txtInput_MouseDown();
    void chkWH_Click();
    void chkBold_Click();
    void chkItalic_Click();
    void chkStrikeThrough_Click();
    void chkUnderline_Click();
    void cmdOK_Click();
    void cmdCopy_Click();
    void optASM_C51_Click(int index);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // Marks the span of one user action, nested handlers included: a library message is shown
    // at most once in it, and the change of the dots it makes is one step of the undo history.
    class UserAction {
      public:
        explicit UserAction(Form1& form);
        ~UserAction();
        UserAction(const UserAction&) = delete;
        UserAction& operator=(const UserAction&) = delete;

      private:
        Form1& form_;
    };

    void CreateControls();
    void ConnectHandlers();
    void CreateParts(bool withMenuBar);
    void TabStopsAtSelectedOptions();
    void StyleBox_Click(QCheckBox* box, void (QFont::*setFontStyle)(bool));
    void ShowLibraryMessage(const platform::MessageRequest& request);

    // --- what the parts beside the window ask of it ---
    QWidget* DialogParent() override;
    void SetDotsAsOneStep(const DotMatrix& picture) override;
    QString OutputText() const override;
    QString InputCharacter() const override;
    const QStringList& LibraryFolderList() const override;
    const LibraryFiles& LibraryFileReader() const override;
    void CopyOutput() override;
    void CloseWindow() override;

    bool unloaded_ = false;
    int actionDepth_ = 0;
    QSet<QString> messagesShown_;
    std::unique_ptr<UndoHistory> history_;
    std::unique_ptr<TableReadBack> readBack_;
    std::unique_ptr<TableExport> export_;
    std::unique_ptr<WindowMenu> menu_;
};

}  // namespace kestrova
