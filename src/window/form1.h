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
#include <optional>
#include <vector>

#include "animation/scan_animation.h"
#include "firmware/glyph_set.h"
#include "glyph/dot_grid.h"
#include "glyph/dot_matrix.h"
#include "glyph/glyph_library.h"
#include "glyph/library_format.h"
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
struct EditState;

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
    // Glyph loads asked of ShowGlyph since start-up (a diagnostic for tests and benchmarks). At
    // another size than the designed window's, those of one user action are made once, when
    // it ends.
    int glyphLoads = 0;
    // The size the window edits (选项 → 点阵大小): full-width glyphs glyphSize dots a side,
    // and with halfWidth single-byte characters half as wide, from the ASCII libraries.
    int glyphSize = kGlyphHeight;
    bool halfWidth = false;
    // How the canvas draws (选项 → 字体...): the face, the em and the offset, and whether
    // GB2312 characters are drawn too. The defaults draw as the designed window.
    DrawSettings drawSettings;
    // The library file the user opened (文件 → 打开字库, --library), while one is.
    std::optional<LibraryFile> openLibrary;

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
    // The size the window edits, as the options menu selects it (see WindowHost).
    int GlyphSize() const override { return glyphSize; }
    bool HalfWidth() const override { return halfWidth; }
    void SelectGlyphSize(int size, bool halfWidthGlyphs) override;
    bool OpenLibrary(const QString& path) override;
    const LibraryFile* OpenedLibrary() const override;
    DrawSettings SelectedDrawSettings() const override { return drawSettings; }
    bool SelectDrawSettings(const DrawSettings& settings) override;
    void AsOneStep(const std::function<void()>& action) override;
    // The grid's cells and their placement for a geometry: the designed 16 x 16 grid, or N x N
    // (or N / 2 x N) cells of one pitch centred in its area. RefreshDotGrid lays the grid out
    // again when the dots' geometry differs from the grid's.
    void LayOutDotGrid(GlyphGeometry geometry);
    GlyphGeometry GridGeometry() const { return gridGeometry_; }

    // --- handlers ---
    void Form_Unload();
    void lblMail_Click();
    void lblWeb_Click();
    void optColor_Click(int index);
    void optSquare_Click();
    void optCircle_Click();
    void picFrame_MouseDown(int button, int shift, double x, double y);
    // Space on the grid: toggles the dot under the cursor, as a click on it does.
    void picFrame_Space(int row, int col);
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
    // A glyph at another size than the designed window's, or half-width: from the libraries of
    // that size (the user's file first), or drawn at the size on a canvas of its own.
    void LoadGlyphAtSize(platform::Canvas& canvas, const QString& text);
    // Whether ShowGlyph loads the text's character as the designed window does: at 16 x 16, and
    // full-width.
    bool LoadsAsDesigned(const QString& text) const;
    // The libraries of the window's size: the user's file where it holds glyphs of that size,
    // then the library folders' HZK<N>.dat and ASC<N>.dat.
    RunLibraries SizeLibraries() const;
    // Whether the face of the settings is to be had; tells the user why not.
    bool DrawFaceAvailable(const DrawFace& face);
    EditState CurrentEditState() const;
    void ShowEditState(const EditState& state);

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
    GlyphGeometry gridGeometry_ = kGlyph;
    std::vector<std::uint32_t> fillColors_;  // RefreshDotGrid's, kept to save the allocation
    // A load at another size than the designed window's asked for inside a user action: it is
    // made once, when the action ends, in the style the action leaves (the handlers of one
    // keystroke ask up to four times).
    bool sizeLoadPending_ = false;
    // The scan order of a running animation on a grid other than the designed one.
    std::vector<int> animOrder_;
    // Draws and samples the glyphs of other sizes; made on first use.
    std::unique_ptr<GlyphRenderer> sizeRenderer_;
    int actionDepth_ = 0;
    QSet<QString> messagesShown_;
    std::unique_ptr<UndoHistory> history_;
    std::unique_ptr<TableReadBack> readBack_;
    std::unique_ptr<TableExport> export_;
    std::unique_ptr<WindowMenu> menu_;
};

}  // namespace kestrova
