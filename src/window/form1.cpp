/*
 * Builds the main window, wires its controls to their handlers and answers the parts that work
 * through the WindowHost interface. The constructor creates the controls, connects them, then
 * creates undo, read-back, export and, if wanted, the menu; the order matters, as each step uses
 * objects of the one before. Load then sets the starting state, shows the window and prepares the
 * grid and canvas. Closing or destroying the window ends in Form_Unload, which does its work once.
 */
#include "window/form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "build_info.h"
#include "platform/desktop.h"
#include "platform/fonts.h"
#include "platform/units.h"
#include "window/table_export.h"
#include "window/table_read_back.h"
#include "window/texts.h"
#include "window/undo_history.h"
#include "window/window_menu.h"

namespace kestrova {

namespace {

// The window's client area, in twips.
constexpr int kClientWidth = 10005;
constexpr int kClientHeight = 6150;

// A twip is 1/1440 inch, so at 96 dots per inch 15 twips make a pixel and the client area of 10005
// by 6150 twips measures 667 by 410 pixels.
int Px(int twips) {
    return platform::TwipsToPixels(twips);
}

// Places a control at its designed position and size in twips, inside its container.
template <typename W>
W* Place(W* widget, const char* name, int left, int top, int width, int height) {
    // The geometry is relative to the parent, so the widget must already have been created inside
    // its container. Returning the widget in its own type lets a caller create, place and store it
    // in one expression.
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(Px(left), Px(top), Px(width), Px(height));
    return widget;
}

// Labels, buttons and text boxes take their text colour from different palette roles; setting all
// three lets one helper serve them all. The rest of the palette is kept.
void SetForeColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::ButtonText, color);
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

// The Window role is what a filled background uses, and Button serves the button controls. A child
// widget does not fill its background by itself, so without the last call the colour might not
// show.
void SetBackColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::Button, color);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// A borderless picture box that only holds other controls.
QWidget* Mask(QWidget* parent, int index, int left, int top, int width, int height) {
    // The index becomes part of the object name, as in "picMask(5)". The byte array has to outlive
    // the Place call, which reads the name through a plain pointer.
    auto* mask = new QWidget(parent);
    const QByteArray name = "picMask(" + QByteArray::number(index) + ")";
    return Place(mask, name.constData(), left, top, width, height);
}

// A label that looks like a link: orange, underlined, with a hand cursor. Its background is
// translucent, so the dot grid behind it shows through.
ClickLabel* LinkLabel(QWidget* parent, const char* name, const char* caption, int left, int top,
                      int width, int height) {
    auto* label = Place(new ClickLabel(U(caption), parent), name, left, top, width, height);
    SetForeColor(label, QColor(255, 128, 0));
    label->setFont(platform::SongFont(9, false, false, true));
    label->setCursor(Qt::PointingHandCursor);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

}  // namespace

// The order of the calls is fixed: the client area is the parent of the controls, the handlers
// need the controls, and the parts and menu need both. The options checked in CreateControls are
// set before ConnectHandlers, so they run no handler during construction.
Form1::Form1(QWidget* parent, bool withMenuBar) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Kestrova"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(platform::SongFont(9));
    libraryFolders = platform::LibraryFolders();
    clientArea = new QWidget(this);
    clientArea->setObjectName(QStringLiteral("clientArea"));
    CreateControls();
    OpenCaptionFaces(*clientArea);
    ConnectHandlers();
    CreateParts(withMenuBar);
    // The window grows by the menu bar's height; the client area keeps its designed size.
    QMenuBar* mnuBar = menu_ != nullptr ? menu_->mnuBar : nullptr;
    // Without a menu the height is 0 and the client area fills the window. A bar 25 pixels high
    // moves the client area down to y = 25 and makes the window 25 pixels taller, leaving the
    // controls where they are in their container.
    const int menuHeight = mnuBar != nullptr ? mnuBar->sizeHint().height() : 0;
    if (mnuBar != nullptr) {
        mnuBar->setGeometry(0, 0, Px(kClientWidth), menuHeight);
    }
    clientArea->setGeometry(0, menuHeight, Px(kClientWidth), Px(kClientHeight));
    setFixedSize(Px(kClientWidth), Px(kClientHeight) + menuHeight);
}

Form1::~Form1() {
    // A window destroyed without being closed still gives its handles back.
    Form_Unload();
}

// The read-back and export parts are created before the menu, which takes references to both.
// Without a menu bar they and the history still exist, but menu_ stays null and the history is not
// attached to any action.
void Form1::CreateParts(bool withMenuBar) {
    WindowHost& host = *this;
    history_ = std::make_unique<UndoHistory>(
        this, [this](const EditState& shown) { ShowEditState(shown); });
    readBack_ = std::make_unique<TableReadBack>(host);
    export_ = std::make_unique<TableExport>(host);
    if (!withMenuBar) {
        return;
    }
    menu_ = std::make_unique<WindowMenu>(this, host, *readBack_, *export_);
    // A scan mode chosen by hand may leave the preset's layout, or come to another's.
    for (QRadioButton* option : optMode) {
        // A change of scan mode toggles two buttons, one off and one on. Acting on the one that
        // goes on gives a single update, when the new selection is in place. menu_ is set whenever
        // these connections exist.
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on) {
                menu_->ShowPresetOfLayout();
            }
        });
    }
    // Scan mode 0 was checked before the connections above were made, so the menu has to be
    // brought into step once by hand.
    menu_->ShowPresetOfLayout();
    // The edits of the grid's labels and pictures, from the 编辑 menu and its shortcuts.
    connect(menu_->mnuInvert, &QAction::triggered, this, [this] { lblReverse_Click(); });
    // The shift actions call the same handlers as the arrow pictures, so menu, shortcut and mouse
    // give the same edit.
    connect(menu_->mnuShiftLeft, &QAction::triggered, this, [this] { ImageLeft_Click(); });
    connect(menu_->mnuShiftRight, &QAction::triggered, this, [this] { ImageRight_Click(); });
    connect(menu_->mnuShiftUp, &QAction::triggered, this, [this] { ImageUp_Click(); });
    connect(menu_->mnuShiftDown, &QAction::triggered, this, [this] { ImageDown_Click(); });
    history_->Attach(menu_->mnuUndo, menu_->mnuRedo, txtInput);
}

// Creates the tree of controls with their starting values. Positions are relative to the nearest
// container, so a group can be moved without touching its contents, and a container has to be
// created before what it holds.
void Form1::CreateControls() {
    QWidget* mask0 = picMask[0] = Mask(clientArea, 0, 0, 0, 10005, 6255);

    CmdLook = Place(new QPushButton(U("查看点运动"), mask0), "CmdLook", 8640, 3120, 1215, 375);
    Timer1 = new QTimer(mask0);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // An interval of 0 makes a running timer fire whenever the event loop has no other events
    // waiting. It is not started here.
    Timer1->setInterval(0);

    frmFont = Place(new GroupBox(U("字体选择"), mask0), "frmFont", 4860, 3330, 1155, 1455);
    // Disabling a group disables the controls inside it as well, so the style boxes cannot be
    // clicked although they keep their checked state.
    frmFont->setEnabled(false);
    QWidget* mask5 = picMask[5] = Mask(frmFont, 5, 30, 180, 1095, 1245);
    chkBold = Place(new CheckBox(U(" 粗体"), mask5), "chkBold", 90, 90, 1100, 285);
    chkBold->setChecked(true);
    chkBold->setFont(platform::SongFont(9, true));
    chkItalic = Place(new CheckBox(U(" 斜体"), mask5), "chkItalic", 90, 420, 1100, 180);
    chkItalic->setFont(platform::SongFont(9, false, true));
    chkUnderline = Place(new CheckBox(U(" 下划线"), mask5), "chkUnderline", 90, 690, 1100, 180);
    chkUnderline->setFont(platform::SongFont(9, false, false, true));
    chkStrikeThrough =
        Place(new CheckBox(U(" 删除线"), mask5), "chkStrikeThrough", 90, 960, 1100, 180);
    chkStrikeThrough->setFont(platform::SongFont(9, false, false, false, true));

    // The grid comes before the three link labels because they are its children and lie over its
    // lower edge.
    picFrame = Place(new DotGridView(mask0), "picFrame", 60, 90, 4635, 4635);
    SetBackColor(picFrame, QApplication::palette("QMenu").color(QPalette::WindowText));
    // Cell 0 in its designed state; BuildDotGrid makes the other 255 from it.
    picFrame->SetCell(0, CellRecord{240, 120, 255, 255, CellShape::kCircle, 0x004040, true});
    lblMail = LinkLabel(picFrame, "lblMail", "MAIL", 60, 4320, 405, 255);
    lblWeb = LinkLabel(picFrame, "lblWeb", "WEB", 600, 4320, 375, 255);
    lblReverse = LinkLabel(picFrame, "lblReverse", "反色操作", 3780, 4320, 795, 255);

    frmColor = Place(new GroupBox(U("颜色选择"), mask0), "frmColor", 4860, 90, 1215, 3195);
    QWidget* mask1 = picMask[1] = Mask(frmColor, 1, 60, 180, 1100, 2985);
    struct ColorOption {
        int index;
        const char* caption;
        int top;
        QColor back;
    };
    // The index fixes the name and the slot in optColor, while top fixes the place on screen, and
    // the two orders differ: option 4 at 120 twips stands highest, option 3 at 2520 lowest. Slot 0
    // gets no button, so loops over the colours start at 1.
    for (const ColorOption& o : {ColorOption{1, "  红色", 1080, QColor(255, 0, 0)},
                                 ColorOption{2, "  绿色", 600, QColor(0, 255, 0)},
                                 ColorOption{3, "  蓝色", 2520, QColor(0, 0, 255)},
                                 ColorOption{4, "  黄色", 120, QColor(255, 255, 0)},
                                 ColorOption{5, "  X 色", 2040, QColor(0, 255, 255)},
                                 ColorOption{6, "  粉色", 1560, QColor(255, 0, 255)}}) {
        const QByteArray name = "optColor(" + QByteArray::number(o.index) + ")";
        auto* option =
            Place(new OptionButton(U(o.caption), mask1), name.constData(), 120, o.top, 975, 375);
        SetBackColor(option, o.back);
        optColor[static_cast<std::size_t>(o.index)] = option;
    }
    optColor[4]->setChecked(true);

    cmdOK = Place(new QPushButton(U("提取字模(&O)"), mask0), "cmdOK", 8640, 3480, 1215, 375);
    txtOutput = Place(new OutputBox(mask0), "txtOutput", 0, 5040, 9825, 795);
    txtOutput->setFrameShape(QFrame::NoFrame);
    txtOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the box for the next control, as it does in every other box of the window.
    txtOutput->setTabChangesFocus(true);

    picOutput =
        Place(new platform::PictureBox(mask0), "picOutput", 6240, 90, kCanvasTwips, kCanvasTwips);

    cmdCopy = Place(new QPushButton(U("到剪贴板(&C)"), mask0), "cmdCopy", 8640, 3840, 1215, 375);
    txtInput = Place(new InputBox(mask0), "txtInput", 7440, 3930, 915, 810);
    txtInput->setFont(platform::SongFont(36, true));
    txtInput->setAlignment(Qt::AlignCenter);
    chkWH = Place(new CheckBox(U("加宽"), mask0), "chkWH", 7440, 3480, 855, 315);
    chkWH->setEnabled(false);

    frmShape =
        Place(new GroupBox(QStringLiteral("Shape"), mask0), "frmShape", 6300, 2550, 975, 855);
    QWidget* mask2 = picMask[2] = Mask(frmShape, 2, 60, 210, 885, 615);
    optSquare = Place(new OptionButton(U("方形"), mask2), "optSquare", 120, -30, 675, 375);
    optSquare->setChecked(true);
    optCircle = Place(new OptionButton(U("圆形"), mask2), "optCircle", 120, 300, 675, 315);

    frmSeq = Place(new GroupBox(U("取模顺序"), mask0), "frmSeq", 8760, 120, 1035, 2955);
    QWidget* mask4 = picMask[4] = Mask(frmSeq, 4, 240, 240, 735, 2595);
    struct ModeOption {
        const char* caption;
        int top, width, height;
        QColor fore;
    };
    // The place in this array is the number of the scan mode: it becomes the object name and the
    // slot in optMode. Reordering the rows would therefore change which mode a caption stands for,
    // not just where it appears.
    const ModeOption modes[6] = {{"AB CD", 0, 615, 375, QColor(192, 64, 0)},
                                 {"BA DC", 480, 615, 375, QColor(192, 64, 0)},
                                 {"AC BD", 960, 615, 375, QColor(192, 64, 0)},
                                 {"CA DB", 1320, 615, 495, QColor(192, 64, 0)},
                                 {"竖排", 1800, 495, 375, QColor(255, 0, 255)},
                                 {"竖排分离", 2160, 735, 495, QColor(255, 0, 255)}};
    for (int i = 0; i < 6; ++i) {
        const ModeOption& m = modes[i];
        const QByteArray name = "optMode(" + QByteArray::number(i) + ")";
        auto* option = Place(new WrappingRadioButton(U(m.caption), mask4), name.constData(), 0,
                             m.top, m.width, m.height);
        SetForeColor(option, m.fore);
        optMode[static_cast<std::size_t>(i)] = option;
    }
    optMode[0]->setChecked(true);
    lblNotify =
        Place(new QLabel(U("A  |  B  |  C  |  D "), frmSeq), "lblNotify", 0, 480, 195, 1335);
    // The label is just 195 twips wide, so wrapping breaks its text at the spaces and sets the
    // letters one below another, beside the mode buttons.
    lblNotify->setWordWrap(true);
    lblNotify->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    SetForeColor(lblNotify, QColor(192, 0, 0));

    cmdRotateLeft =
        Place(new QPushButton(U("左旋90度(&L)"), mask0), "cmdRotateLeft", 8640, 4200, 1215, 375);
    cmdRotateRight =
        Place(new QPushButton(U("右旋90度(&R)"), mask0), "cmdRotateRight", 8640, 4560, 1215, 375);

    frmMode = Place(new GroupBox(QStringLiteral("Mode"), mask0), "frmMode", 7380, 2550, 975, 855);
    QWidget* mask3 = picMask[3] = Mask(frmMode, 3, 60, 150, 885, 675);
    optASM_C51[0] = Place(new OptionButton(U(" ASM"), mask3), "optASM_C51(0)", 90, 90, 735, 255);
    optASM_C51[1] = Place(new OptionButton(U(" C51"), mask3), "optASM_C51(1)", 90, 390, 735, 255);
    // This choice has to agree with Load, which sets the output syntax to kAsm without asking the
    // buttons.
    optASM_C51[0]->setChecked(true);

    struct Arrow {
        ClickLabel** field;
        const char* name;
        int left, top, width, height;
        ArrowDirection direction;
        QSize pixels;
    };
    // Each row names the member to fill through a pointer, so one loop can create all four arrows.
    // The pixel size is the size in twips at 15 to the pixel: 420 by 405 twips is 28 by 27 pixels.
    for (const Arrow& a :
         {Arrow{&ImageUp, "ImageUp", 6480, 3600, 420, 405, ArrowDirection::Up, QSize(28, 27)},
          Arrow{&ImageLeft, "ImageLeft", 6120, 3960, 405, 420, ArrowDirection::Left, QSize(27, 28)},
          Arrow{&ImageDown, "ImageDown", 6480, 4320, 420, 405, ArrowDirection::Down, QSize(28, 27)},
          Arrow{&ImageRight, "ImageRight", 6840, 3960, 405, 420, ArrowDirection::Right,
                QSize(27, 28)}}) {
        auto* image = Place(new ArrowImage(a.direction, a.pixels, mask0), a.name, a.left, a.top,
                            a.width, a.height);
        image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        *a.field = image;
    }

    // Keyboard focus follows the layout from top left to bottom right: the columns from left
    // to right, each from top to bottom, and the output box across the bottom last. A group
    // of option buttons is one stop, at its selected button (see TabStopsAtSelectedOptions).
    QWidget* order[] = {
        picFrame,    optColor[4],   optColor[2],   optColor[1],    optColor[6],      optColor[5],
        optColor[3], chkBold,       chkItalic,     chkUnderline,   chkStrikeThrough, optSquare,
        optCircle,   optASM_C51[0], optASM_C51[1], chkWH,          txtInput,         optMode[0],
        optMode[1],  optMode[2],    optMode[3],    optMode[4],     optMode[5],       CmdLook,
        cmdOK,       cmdCopy,       cmdRotateLeft, cmdRotateRight, txtOutput};
    // Each call puts the second widget right after the first, so the pairs must be linked from
    // front to back. The bound i + 1 keeps the second index inside the array: 29 widgets take 28
    // calls. The arrows are not in the list.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
}

void Form1::TabStopsAtSelectedOptions() {
    // Tab enters a group of option buttons at its selected one, and the arrow keys move within
    // the group. Qt moves the stop with the focus from then on, but a group whose buttons were
    // selected in code before all of them existed starts with every button a stop.
    for (QRadioButton* option : findChildren<QRadioButton*>()) {
        const Qt::FocusPolicy policy = option->focusPolicy();
        // Just the Tab bit is changed, so a button still takes focus in the other ways its policy
        // allows. A policy of StrongFocus without TabFocus is ClickFocus.
        option->setFocusPolicy(option->isChecked() ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                                   : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

// Connects signals and callback members to the handlers and needs all the controls to exist.
// Option buttons are connected through toggled and act on the button that goes on, so one change
// of selection gives one call, whether it came from the mouse, the keyboard or code.
void Form1::ConnectHandlers() {
    connect(CmdLook, &QPushButton::clicked, this, [this] { CmdLook_Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    for (int i = 1; i <= kPairCount; ++i) {
        connect(optColor[static_cast<std::size_t>(i)], &QRadioButton::toggled, this,
                [this, i](bool on) {
                    if (on) {
                        optColor_Click(i);
                    }
                });
    }
    connect(optSquare, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            optSquare_Click();
        }
    });
    connect(optCircle, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            optCircle_Click();
        }
    });
    // The grid, the labels, the arrows and the input box report through function members instead
    // of signals. Assigning one replaces what it held before, so each has a single receiver.
    picFrame->onMouseDown = [this](int button, int shift, double x, double y) {
        picFrame_MouseDown(button, shift, x, y);
    };
    picFrame->onSpace = [this](int row, int col) { picFrame_Space(row, col); };
    lblMail->onClick = [this] { lblMail_Click(); };
    lblWeb->onClick = [this] { lblWeb_Click(); };
    lblReverse->onClick = [this] { lblReverse_Click(); };
    connect(cmdRotateLeft, &QPushButton::clicked, this, [this] { cmdRotateLeft_Click(); });
    connect(cmdRotateRight, &QPushButton::clicked, this, [this] { cmdRotateRight_Click(); });
    ImageLeft->onClick = [this] { ImageLeft_Click(); };
    ImageRight->onClick = [this] { ImageRight_Click(); };
    ImageUp->onClick = [this] { ImageUp_Click(); };
    ImageDown->onClick = [this] { ImageDown_Click(); };

    txtInput->onChange = [this] { txtInput_Change(); };
    txtInput->onGotFocus = [this] { txtInput_GotFocus(); };
    txtInput->onMouseDown = [this] { txtInput_MouseDown(); };
    // toggled, not clicked: a value set in code runs the handler too, before it returns.
    connect(chkWH, &QCheckBox::toggled, this, [this] { chkWH_Click(); });
    connect(chkBold, &QCheckBox::toggled, this, [this] { chkBold_Click(); });
    connect(chkItalic, &QCheckBox::toggled, this, [this] { chkItalic_Click(); });
    connect(chkStrikeThrough, &QCheckBox::toggled, this, [this] { chkStrikeThrough_Click(); });
    connect(chkUnderline, &QCheckBox::toggled, this, [this] { chkUnderline_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCopy, &QPushButton::clicked, this, [this] { cmdCopy_Click(); });
    // The number of the button is captured by value, since the loop variable is gone by the time
    // the lambda runs.
    for (int i = 0; i < 2; ++i) {
        connect(optASM_C51[static_cast<std::size_t>(i)], &QRadioButton::toggled, this,
                [this, i](bool on) {
                    if (on) {
                        optASM_C51_Click(i);
                    }
                });
    }
}

// Called on a constructed window to bring it into use. The controls got their starting values
// before any handler was connected, so the state behind them is set here directly. The Tab stops
// are set after all option buttons exist and have their selection.
void Form1::Load() {
    InitLayout();
    InitPalette();
    // Matches the ASM button, which CreateControls checked before its handler was connected.
    outputSyntax = OutputSyntax::kAsm;
    show();
    BuildDotGrid();
    InitCanvas(picOutput->Surface());
    anim.animCell = 0;
    anim.animCountA = 0;
    anim.animCountB = 0;
    TabStopsAtSelectedOptions();
    // The first keystroke goes into the input box, not to the first control of the Tab order.
    txtInput->setFocus(Qt::OtherFocusReason);
}

void Form1::InitLayout() {
    // The outermost container was created 6255 twips high, more than the 6150 of the client area;
    // here it gets the client area's actual size.
    picMask[0]->setGeometry(0, 0, clientArea->width(), clientArea->height());
    frmFont->setEnabled(false);
    chkWH->setEnabled(false);
}

void Form1::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

// Reached from closeEvent and again from the destructor, so the flag makes the second call do
// nothing. The timer is stopped before the font is released, so that no tick can follow the
// release.
void Form1::Form_Unload() {
    if (unloaded_) {
        return;
    }
    unloaded_ = true;
    Timer1->stop();
    ReleaseRenderFont();
}

void Form1::lblMail_Click() {
    // The mailto scheme is what makes the desktop hand the address to a mail program instead of a
    // browser.
    platform::OpenLink(QUrl(QStringLiteral("mailto:") + QString::fromUtf8(kMailAddress)));
}

void Form1::lblWeb_Click() {
    platform::OpenLink(QUrl(QString::fromUtf8(kWebAddress)));
}

// The parts hold the window as a WindowHost, and this gives them a widget to open their dialogs
// over.
QWidget* Form1::DialogParent() {
    return this;
}

// Replaces the grid's picture, changing the glyph size first if the picture needs another one. A
// running animation is stopped and the input box cleared, as the new dots do not come from a typed
// character.
void Form1::SetDotsAsOneStep(const DotMatrix& picture) {
    // The object lives until the function returns, so the clearing, the change of size and the new
    // dots all fall within its scope. It has to stay the first statement.
    const UserAction action(*this);
    StopAnimation();
    txtInput->clear();
    if (picture.Geometry() != dots.Geometry()) {
        // The picture's size becomes the window's: N x N, or N / 2 x N with half-width
        // characters.
        const int side = std::max(picture.Width(), picture.Height());
        // A picture half as wide as high turns half-width on: 8 by 16 gives side 16 and half true.
        // A square one fits either setting, so it keeps the present one: 24 by 24 gives side 24
        // and half as halfWidth stands. Other shapes turn it off.
        const bool half = picture.Width() * 2 == picture.Height() ||
                          (picture.Width() == picture.Height() && halfWidth);
        SelectGlyphSize(side, half);
    }
    // The picture is stored after the box is cleared and the size selected, so nothing those steps
    // do to the dots can replace it. The grid is refreshed last, from the final dots.
    dots = picture;
    RefreshDotGrid();
}

QString Form1::OutputText() const {
    return txtOutput->Text();
}

QString Form1::InputCharacter() const {
    return FirstCharacter(txtInput->text());
}

// The parts get a reference to the window's own list, so it must not be kept beyond the life of
// the window.
const QStringList& Form1::LibraryFolderList() const {
    return libraryFolders;
}

// The reader belongs to the window and has to exist before a part asks for it, as the pointer is
// dereferenced here.
const LibraryFiles& Form1::LibraryFileReader() const {
    return *libraryFiles;
}

// Goes through the button's handler, so a copy asked for by a part does the same as a click on the
// button.
void Form1::CopyOutput() {
    cmdCopy_Click();
}

// close() sends a close event, so this way out passes through closeEvent and Form_Unload like the
// title bar's button.
void Form1::CloseWindow() {
    close();
}

}  // namespace kestrova
