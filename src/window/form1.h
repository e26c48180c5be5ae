#pragma once

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QUndoStack>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

#include "animation/scan_animation.h"
#include "glyph/dot_grid.h"
#include "glyph/dot_matrix.h"
#include "glyph/glyph_library.h"
#include "platform/canvas.h"
#include "platform/desktop.h"
#include "platform/gdi.h"
#include "render/glyph_renderer.h"
#include "table/table_generator.h"
#include "table/table_layout.h"
#include "window/controls.h"
#include "window/dot_grid_view.h"

namespace kestrova {

// The one window. It owns the run's state in fields named as the rest of the program knows
// them, and serves its controls' events with thin handlers that call the core and repaint.
// The handlers are split by concern: layout and start-up (form1.cpp), grid and edits
// (form1_grid.cpp), glyph loading and fonts (form1_glyph.cpp), extract and copy
// (form1_table.cpp), animation (form1_animation.cpp), the menu bar and the undo history
// (form1_menu.cpp).
class Form1 : public QWidget {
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
    QMenuBar* mnuBar = nullptr;  // nullptr when the window was made without it
    QAction* mnuSave = nullptr;
    QAction* mnuExport = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuUndo = nullptr;
    QAction* mnuRedo = nullptr;
    QAction* mnuCopy = nullptr;
    std::array<QAction*, 2> mnuBitOrder{};  // "高位在前", "低位在前"
    std::array<QAction*, 2> mnuPolarity{};  // "亮点为 1", "亮点为 0"
    std::vector<QAction*> mnuPreset;        // one per display preset, in menu order
    QAction* mnuAbout = nullptr;
    // The changes of dots, one step per user action that changed them.
    QUndoStack* undoStack = nullptr;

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
    TableLayout SelectedLayout() const;
    // Checks the display preset of the selected layout, and none when no preset has it.
    void ShowPresetOfLayout();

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
    void mnuSave_Click();
    void mnuExport_Click();
    void mnuExit_Click();
    void mnuUndo_Click();
    void mnuRedo_Click();
    void mnuCopy_Click();
    void mnuBitOrder_Click(int index);
    void mnuPolarity_Click(int index);
    void mnuPreset_Click(int index);
    void mnuAbout_Click();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // Marks the span of one user action, nested handlers included: a library message is shown
    // at most once in it.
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
    void CreateMenuBar();
    void ConnectMenuBar();
    // The span of one user action, outermost level: the dots it started from, and one undo
    // step when it ends with other dots.
    void BeginDotsStep();
    void EndDotsStep();
    void ConnectHandlers();
    void TabStopsAtSelectedOptions();
    void StyleBox_Click(QCheckBox* box, void (QFont::*setFontStyle)(bool));
    void ShowLibraryMessage(const platform::MessageRequest& request);

    bool unloaded_ = false;
    int actionDepth_ = 0;
    QSet<QString> messagesShown_;
    DotMatrix dotsBeforeAction_;
    QString lastSaveFolder_;  // where the save dialog opens, for this run only
};

}  // namespace kestrova
