#include "window/window_menu.h"

#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <span>

#include "build_info.h"
#include "glyph/library_format.h"
#include "platform/desktop.h"
#include "window/failure_texts.h"
#include "window/font_dialog.h"
#include "window/table_export.h"
#include "window/table_read_back.h"
#include "window/texts.h"
#include "window/window_host.h"

namespace kestrova {

namespace {

// The choices of the options menu, in menu order.
constexpr BitOrder kBitOrders[] = {BitOrder::kMsbFirst, BitOrder::kLsbFirst};
constexpr Polarity kPolarities[] = {Polarity::kLitIsOne, Polarity::kLitIsZero};

std::size_t IndexOf(BitOrder bitOrder) {
    return bitOrder == BitOrder::kMsbFirst ? 0 : 1;
}

std::size_t IndexOf(Polarity polarity) {
    return polarity == Polarity::kLitIsOne ? 0 : 1;
}

// A caption with its access key, "(&K)" after it, as the window's other items have them.
QString WithAccessKey(const QString& caption, QChar key) {
    return caption + U("(&") + key + U(")");
}

// The access key of the n-th item (from 0) of a list of choices: 1 to 9, then A to Z.
QChar NumberKey(std::size_t n) {
    return n < 9 ? QChar(static_cast<char16_t>(u'1' + n))
                 : QChar(static_cast<char16_t>(u'A' + n - 9));
}

// A phrase that a wrapping text box keeps on one line: its spaces are non-breaking, and a word
// joiner (U+2060, invisible) follows each hyphen and stands between Chinese characters.
QString Unbroken(const QString& phrase) {
    const auto wide = [](QChar c) { return c.unicode() >= 0x2E80; };
    QString unbroken;
    for (qsizetype i = 0; i < phrase.size(); ++i) {
        const QChar c = phrase[i];
        unbroken += c == QLatin1Char(' ') ? QChar(0x00A0) : c;
        if (i + 1 < phrase.size() && (c == QLatin1Char('-') || wide(c) || wide(phrase[i + 1]))) {
            unbroken += QChar(0x2060);
        }
    }
    return unbroken;
}

// A checkable item of a group of which one at most is checked.
QAction* Choice(QMenu* menu, QActionGroup* group, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setCheckable(true);
    group->addAction(action);
    return action;
}

}  // namespace

WindowMenu::WindowMenu(QWidget* window, WindowHost& host, TableReadBack& readBack,
                       TableExport& exporter)
    : host_(host) {
    CreateMenuBar(window);
    ConnectMenuBar(readBack, exporter);
}

void WindowMenu::CreateMenuBar(QWidget* window) {
    mnuBar = new QMenuBar(window);
    mnuBar->setObjectName(QStringLiteral("mnuBar"));
    // Inside the window on every platform, so that the client area below it is the same.
    mnuBar->setNativeMenuBar(false);

    // The access keys of the menus leave Alt+O, Alt+C, Alt+L and Alt+R to the buttons.
    QMenu* file = mnuBar->addMenu(U("文件(&F)"));
    mnuOpenLibrary = file->addAction(U("打开字库(&O)..."));
    mnuLibrary = file->addAction(QString());
    mnuLibrary->setEnabled(false);
    mnuLibrary->setVisible(false);
    file->addSeparator();
    mnuSave = file->addAction(U("保存字模(&S)..."));
    mnuSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuExport = file->addAction(U("导出字符串(&E)..."));
    file->addSeparator();
    mnuExit = file->addAction(U("退出(&X)"));

    QMenu* edit = mnuBar->addMenu(U("编辑(&E)"));
    mnuUndo = edit->addAction(U("撤销(&U)"));
    mnuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuRedo = edit->addAction(U("重做(&R)"));
    mnuRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    edit->addSeparator();
    mnuCopy = edit->addAction(U("复制字模(&C)"));
    edit->addSeparator();
    // Alt and an arrow shift the dots wherever the focus is: the boxes and buttons use the
    // arrows alone, and Ctrl with them to move by words.
    mnuInvert = edit->addAction(U("反色操作(&N)"));
    mnuInvert->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    mnuShiftLeft = edit->addAction(U("左移(&L)"));
    mnuShiftLeft->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    mnuShiftRight = edit->addAction(U("右移(&G)"));
    mnuShiftRight->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    mnuShiftUp = edit->addAction(U("上移(&P)"));
    mnuShiftUp->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    mnuShiftDown = edit->addAction(U("下移(&D)"));
    mnuShiftDown->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    edit->addSeparator();
    mnuReadTable = edit->addAction(U("读入字模(&I)..."));
    mnuReadTable->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    mnuReadOutput = edit->addAction(U("从输出框读入(&B)"));

    QMenu* options = mnuBar->addMenu(U("选项(&T)"));
    QMenu* bitOrder = options->addMenu(U("位序(&B)"));
    auto* bitOrders = new QActionGroup(bitOrder);
    constexpr char16_t kBitOrderKeys[] = {u'M', u'L'};  // most, least significant first
    for (std::size_t i = 0; i < mnuBitOrder.size(); ++i) {
        mnuBitOrder[i] = Choice(bitOrder, bitOrders,
                                WithAccessKey(U(BitOrderCaption(kBitOrders[i])), kBitOrderKeys[i]));
    }
    QMenu* polarity = options->addMenu(U("极性(&P)"));
    auto* polarities = new QActionGroup(polarity);
    constexpr char16_t kPolarityKeys[] = {u'1', u'0'};  // the value of a lit dot
    for (std::size_t i = 0; i < mnuPolarity.size(); ++i) {
        mnuPolarity[i] =
            Choice(polarity, polarities,
                   WithAccessKey(U(PolarityCaption(kPolarities[i])), kPolarityKeys[i]));
    }
    // Every run starts with today's layout: first dot in bit 7, a lit dot a 1.
    mnuBitOrder[IndexOf(BitOrder::kMsbFirst)]->setChecked(true);
    mnuPolarity[IndexOf(Polarity::kLitIsOne)]->setChecked(true);
    QMenu* presets = options->addMenu(U("显示屏预设(&Y)"));
    auto* presetGroup = new QActionGroup(presets);
    for (const DisplayPreset& preset : DisplayPresets()) {
        mnuPreset.push_back(Choice(presets, presetGroup,
                                   WithAccessKey(U(preset.caption), NumberKey(mnuPreset.size()))));
    }
    // Every run starts at the designed 16 x 16.
    QMenu* sizes = options->addMenu(U("点阵大小(&Z)"));
    auto* sizeGroup = new QActionGroup(sizes);
    for (std::size_t i = 0; i < mnuSize.size(); ++i) {
        const QString side = QString::number(kWindowGlyphSizes[i]);
        mnuSize[i] = Choice(sizes, sizeGroup, WithAccessKey(side + U(" × ") + side, NumberKey(i)));
    }
    sizes->addSeparator();
    mnuHalfWidth = sizes->addAction(U("半角字符(&H)"));
    mnuHalfWidth->setCheckable(true);
    ShowGlyphSize(kGlyphHeight, false);
    // Every run starts drawing as the designed window: "宋体" over the glyph, at its corner.
    options->addSeparator();
    mnuFont = options->addAction(U("字体(&F)..."));
    mnuFontPlace = options->addAction(U("字体大小和位置(&S)..."));
    mnuDrawAll = options->addAction(U("汉字也用字体绘制(&D)"));
    mnuDrawAll->setCheckable(true);
    mnuDefaultFont = options->addAction(U("恢复默认字体(&R)"));

    QMenu* help = mnuBar->addMenu(U("帮助(&H)"));
    mnuAbout = help->addAction(U("关于 Kestrova(&A)"));
}

void WindowMenu::ConnectMenuBar(TableReadBack& readBack, TableExport& exporter) {
    // The items' work is done by the parts they name; the menu bar is the context of every
    // connection, so that none outlives it.
    QObject::connect(mnuOpenLibrary, &QAction::triggered, mnuBar,
                     [this] { mnuOpenLibrary_Click(); });
    QObject::connect(mnuSave, &QAction::triggered, mnuBar, [&exporter] { exporter.Save(); });
    QObject::connect(mnuExport, &QAction::triggered, mnuBar, [&exporter] { exporter.Export(); });
    QObject::connect(mnuExit, &QAction::triggered, mnuBar, [this] { host_.CloseWindow(); });
    QObject::connect(mnuCopy, &QAction::triggered, mnuBar, [this] { host_.CopyOutput(); });
    QObject::connect(mnuReadTable, &QAction::triggered, mnuBar,
                     [&readBack] { readBack.ReadClipboard(); });
    QObject::connect(mnuReadOutput, &QAction::triggered, mnuBar,
                     [&readBack] { readBack.ReadOutputBox(); });
    QObject::connect(mnuAbout, &QAction::triggered, mnuBar, [this] { mnuAbout_Click(); });
    // triggered, not toggled: the window checks the items of the size it shows without
    // running their handlers (an undo of a change of size).
    for (std::size_t i = 0; i < mnuSize.size(); ++i) {
        QObject::connect(mnuSize[i], &QAction::triggered, mnuBar,
                         [this, i] { mnuSize_Click(static_cast<int>(i)); });
    }
    QObject::connect(mnuHalfWidth, &QAction::triggered, mnuBar, [this] { mnuHalfWidth_Click(); });
    for (std::size_t i = 0; i < mnuBitOrder.size(); ++i) {
        QObject::connect(mnuBitOrder[i], &QAction::toggled, mnuBar, [this, i](bool on) {
            if (on) {
                mnuBitOrder_Click(static_cast<int>(i));
            }
        });
    }
    for (std::size_t i = 0; i < mnuPolarity.size(); ++i) {
        QObject::connect(mnuPolarity[i], &QAction::toggled, mnuBar, [this, i](bool on) {
            if (on) {
                mnuPolarity_Click(static_cast<int>(i));
            }
        });
    }
    for (std::size_t i = 0; i < mnuPreset.size(); ++i) {
        QObject::connect(mnuPreset[i], &QAction::triggered, mnuBar,
                         [this, i] { mnuPreset_Click(static_cast<int>(i)); });
    }
    QObject::connect(mnuFont, &QAction::triggered, mnuBar, [this] { mnuFont_Click(); });
    QObject::connect(mnuFontPlace, &QAction::triggered, mnuBar, [this] { mnuFontPlace_Click(); });
    // triggered, as the sizes: an undo checks the item without running its handler.
    QObject::connect(mnuDrawAll, &QAction::triggered, mnuBar, [this] { mnuDrawAll_Click(); });
    QObject::connect(mnuDefaultFont, &QAction::triggered, mnuBar,
                     [this] { mnuDefaultFont_Click(); });
}

BitOrder WindowMenu::SelectedBitOrder() const {
    return mnuBitOrder[IndexOf(BitOrder::kLsbFirst)]->isChecked() ? BitOrder::kLsbFirst
                                                                  : BitOrder::kMsbFirst;
}

Polarity WindowMenu::SelectedPolarity() const {
    return mnuPolarity[IndexOf(Polarity::kLitIsZero)]->isChecked() ? Polarity::kLitIsZero
                                                                   : Polarity::kLitIsOne;
}

void WindowMenu::ShowPresetOfLayout() {
    // The preset shown is the one whose layout is selected: choosing a preset checks it, and
    // a scan mode, bit order or polarity changed by hand away from it unchecks it.
    const DisplayPreset* shown = PresetForLayout(host_.SelectedLayout());
    const std::span<const DisplayPreset> presets = DisplayPresets();
    for (std::size_t i = 0; i < mnuPreset.size(); ++i) {
        mnuPreset[i]->setChecked(&presets[i] == shown);
    }
}

void WindowMenu::ShowGlyphSize(int size, bool halfWidth) {
    for (std::size_t i = 0; i < mnuSize.size(); ++i) {
        mnuSize[i]->setChecked(kWindowGlyphSizes[i] == size);
    }
    mnuHalfWidth->setChecked(halfWidth);
}

void WindowMenu::ShowDrawSettings(const DrawSettings& settings) {
    mnuDrawAll->setChecked(settings.drawAll);
}

void WindowMenu::ShowLibrary(const LibraryFile& library) {
    // An "&" of the file's name is shown, not taken for an access key.
    QString text =
        QFileInfo(QString::fromStdString(library.path)).fileName() + U("：") + LibraryText(library);
    mnuLibrary->setText(text.replace(QLatin1Char('&'), QLatin1String("&&")));
    mnuLibrary->setVisible(true);
}

void WindowMenu::mnuOpenLibrary_Click() {
    platform::OpenFileRequest request;
    request.caption = U("打开字库");
    request.filters = {U("点阵字库 (HZK* ASC* *.dat *.DAT *.fon *.FON)"), U("所有文件 (*)")};
    request.folder = QDir::currentPath();
    const QString path = platform::GetOpenFileName(host_.DialogParent(), request);
    if (!path.isEmpty()) {
        host_.OpenLibrary(path);
    }
}

void WindowMenu::mnuSize_Click(int index) {
    host_.SelectGlyphSize(kWindowGlyphSizes[static_cast<std::size_t>(index)], host_.HalfWidth());
}

void WindowMenu::mnuHalfWidth_Click() {
    host_.SelectGlyphSize(host_.GlyphSize(), mnuHalfWidth->isChecked());
}

void WindowMenu::mnuBitOrder_Click(int /*index*/) {
    ShowPresetOfLayout();
}

void WindowMenu::mnuPolarity_Click(int /*index*/) {
    ShowPresetOfLayout();
}

void WindowMenu::mnuPreset_Click(int index) {
    host_.SelectLayout(DisplayPresets()[static_cast<std::size_t>(index)].layout);
}

void WindowMenu::mnuFont_Click() {
    DrawSettings settings = host_.SelectedDrawSettings();
    FontFaceDialog dialog(host_.DialogParent(), settings.face);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    settings.face = dialog.Face();
    host_.SelectDrawSettings(settings);
}

void WindowMenu::mnuFontPlace_Click() {
    DrawPlaceDialog dialog(host_.DialogParent(), host_.SelectedDrawSettings(),
                           [this](int pixelSize, int offsetX, int offsetY) {
                               DrawSettings settings = host_.SelectedDrawSettings();
                               settings.pixelSize = pixelSize;
                               settings.offsetX = offsetX;
                               settings.offsetY = offsetY;
                               host_.SelectDrawSettings(settings);
                           });
    // However many changes the boxes make while the dialog is open, one step undoes them.
    host_.AsOneStep([&dialog] { dialog.exec(); });
}

void WindowMenu::mnuDrawAll_Click() {
    DrawSettings settings = host_.SelectedDrawSettings();
    settings.drawAll = mnuDrawAll->isChecked();
    host_.SelectDrawSettings(settings);
}

void WindowMenu::mnuDefaultFont_Click() {
    host_.SelectDrawSettings({});
}

void WindowMenu::SelectBitOrderAndPolarity(const TableLayout& layout) {
    mnuBitOrder[IndexOf(layout.bitOrder)]->setChecked(true);
    mnuPolarity[IndexOf(layout.polarity)]->setChecked(true);
}

QString WindowMenu::OpenedLibraryText() const {
    const LibraryFile* library = host_.OpenedLibrary();
    if (library == nullptr) {
        return {};
    }
    return U("\r\n\r\n打开的字库：") + QString::fromStdString(library->path) + U("（") +
           LibraryText(*library) + U("）");
}

void WindowMenu::mnuAbout_Click() {
    QString text =
        U("Kestrova ") + QString::fromLatin1(kVersion) +
        U("\r\n把一个字符变成 16 × 16 点阵，写成汇编或 C51 的字模表。\r\n\r\n"
          "许可证：MIT\r\n\r\n"
          "汉字库 HZK16.dat 由 kestrova-hzk16 从 Debian 的 xfonts-base 所带的 "
          "16 × 16 宋体点阵字体 gb16st 生成。\r\n\r\n"
          "各点阵字库遵从其字体的许可：\r\n"
          "HZK16.dat、HZK24.dat：宋体 gb16st、gb24st（中国科学院软件研究所 ISAS 的许可）\r\n"
          "HZK12.dat：文泉驿点阵宋体 WenQuanYi Bitmap Song 12 像素"
          "（xfonts-wqy；GPL-2，附字体嵌入例外）\r\n"
          "ASC12.dat：misc-fixed 6x12（公有领域）\r\n"
          "ASC16.dat、ASC24.dat：Sony fixed 8x16、12x24（Sony 的许可）\r\n"
          "许可全文在字库旁的 licences 文件夹中。");
    // The box wraps its text at spaces, after hyphens and between Chinese characters: a size
    // and a face's name are kept on one line.
    for (const char* phrase : {"16 × 16", "WenQuanYi Bitmap Song 12 像素", "misc-fixed 6x12",
                               "Sony fixed 8x16", "宋体 gb16st", "Debian 的 xfonts-base"}) {
        text.replace(U(phrase), Unbroken(U(phrase)));
    }
    platform::ShowMessage(
        host_.DialogParent(),
        {text + OpenedLibraryText(), platform::kMbIconInformation, U("关于 Kestrova"), QString()});
}

}  // namespace kestrova
