#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <optional>
#include <string>
#include <string_view>

#include "build_info.h"
#include "platform/desktop.h"
#include "platform/output_target.h"
#include "table/table_generator.h"
#include "table/table_layout.h"
#include "window/dot_undo.h"
#include "window/export_dialog.h"
#include "window/form1.h"

namespace kestrova {

namespace {

QString U(const char* text) {
    return QString::fromUtf8(text);
}

// Steps kept in the undo history; the oldest go first. A long session of typing keeps the
// history small.
constexpr int kUndoLimit = 1000;

// The choices of the options menu, in menu order.
constexpr BitOrder kBitOrders[] = {BitOrder::kMsbFirst, BitOrder::kLsbFirst};
constexpr Polarity kPolarities[] = {Polarity::kLitIsOne, Polarity::kLitIsZero};

std::size_t IndexOf(BitOrder bitOrder) {
    return bitOrder == BitOrder::kMsbFirst ? 0 : 1;
}

std::size_t IndexOf(Polarity polarity) {
    return polarity == Polarity::kLitIsOne ? 0 : 1;
}

// Writes the bytes to the path as the tools write an output; the message of a failure goes
// into `error`.
bool SaveBytes(const std::string& path, std::string_view bytes, std::string& error) {
    std::optional<OutputPlan> plan = PlanOutput(path, error);
    if (!plan) {
        return false;
    }
    OutputStream stream(std::move(*plan));
    if (!stream.Open(error)) {
        return false;
    }
    stream.Write(bytes);
    return stream.Commit(error);
}

// A checkable item of a group of which one at most is checked.
QAction* Choice(QMenu* menu, QActionGroup* group, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setCheckable(true);
    group->addAction(action);
    return action;
}

}  // namespace

void Form1::CreateMenuBar() {
    mnuBar = new QMenuBar(this);
    mnuBar->setObjectName(QStringLiteral("mnuBar"));
    // Inside the window on every platform, so that the client area below it is the same.
    mnuBar->setNativeMenuBar(false);

    // The access keys of the menus leave Alt+O, Alt+C, Alt+L and Alt+R to the buttons.
    QMenu* file = mnuBar->addMenu(U("文件(&F)"));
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
    mnuCopy = edit->addAction(U("复制字模"));
    edit->addSeparator();
    mnuReadTable = edit->addAction(U("读入字模(&I)..."));
    mnuReadTable->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    mnuReadOutput = edit->addAction(U("从输出框读入"));

    QMenu* options = mnuBar->addMenu(U("选项(&T)"));
    QMenu* bitOrder = options->addMenu(U("位序"));
    auto* bitOrders = new QActionGroup(bitOrder);
    for (std::size_t i = 0; i < mnuBitOrder.size(); ++i) {
        mnuBitOrder[i] = Choice(bitOrder, bitOrders, U(BitOrderCaption(kBitOrders[i])));
    }
    QMenu* polarity = options->addMenu(U("极性"));
    auto* polarities = new QActionGroup(polarity);
    for (std::size_t i = 0; i < mnuPolarity.size(); ++i) {
        mnuPolarity[i] = Choice(polarity, polarities, U(PolarityCaption(kPolarities[i])));
    }
    // Every run starts with today's layout: first dot in bit 7, a lit dot a 1.
    mnuBitOrder[IndexOf(BitOrder::kMsbFirst)]->setChecked(true);
    mnuPolarity[IndexOf(Polarity::kLitIsOne)]->setChecked(true);
    QMenu* presets = options->addMenu(U("显示屏预设"));
    auto* presetGroup = new QActionGroup(presets);
    for (const DisplayPreset& preset : DisplayPresets()) {
        mnuPreset.push_back(Choice(presets, presetGroup, U(preset.caption)));
    }

    QMenu* help = mnuBar->addMenu(U("帮助(&H)"));
    mnuAbout = help->addAction(U("关于 Kestrova"));
}

void Form1::ConnectMenuBar() {
    connect(mnuSave, &QAction::triggered, this, [this] { mnuSave_Click(); });
    connect(mnuExport, &QAction::triggered, this, [this] { mnuExport_Click(); });
    connect(mnuExit, &QAction::triggered, this, [this] { mnuExit_Click(); });
    connect(mnuUndo, &QAction::triggered, this, [this] { mnuUndo_Click(); });
    connect(mnuRedo, &QAction::triggered, this, [this] { mnuRedo_Click(); });
    connect(mnuCopy, &QAction::triggered, this, [this] { mnuCopy_Click(); });
    connect(mnuReadTable, &QAction::triggered, this, [this] { mnuReadTable_Click(); });
    connect(mnuReadOutput, &QAction::triggered, this, [this] { mnuReadOutput_Click(); });
    connect(mnuAbout, &QAction::triggered, this, [this] { mnuAbout_Click(); });
    for (std::size_t i = 0; i < mnuBitOrder.size(); ++i) {
        connect(mnuBitOrder[i], &QAction::toggled, this, [this, i](bool on) {
            if (on) {
                mnuBitOrder_Click(static_cast<int>(i));
            }
        });
    }
    for (std::size_t i = 0; i < mnuPolarity.size(); ++i) {
        connect(mnuPolarity[i], &QAction::toggled, this, [this, i](bool on) {
            if (on) {
                mnuPolarity_Click(static_cast<int>(i));
            }
        });
    }
    for (std::size_t i = 0; i < mnuPreset.size(); ++i) {
        connect(mnuPreset[i], &QAction::triggered, this,
                [this, i] { mnuPreset_Click(static_cast<int>(i)); });
    }
    // A scan mode chosen by hand may leave the preset's layout, or come to another's.
    for (QRadioButton* option : optMode) {
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on) {
                ShowPresetOfLayout();
            }
        });
    }
    ShowPresetOfLayout();

    undoStack->setUndoLimit(kUndoLimit);
    mnuUndo->setEnabled(false);
    mnuRedo->setEnabled(false);
    connect(undoStack, &QUndoStack::canUndoChanged, mnuUndo, &QAction::setEnabled);
    connect(undoStack, &QUndoStack::canRedoChanged, mnuRedo, &QAction::setEnabled);
    // The undo keys act on the dots wherever the focus is. The input box holds one character
    // and needs no text undo of its own; the output box keeps its own while it has the focus.
    QList<QKeySequence> undoKeys = mnuUndo->shortcuts();
    undoKeys += mnuRedo->shortcuts();
    txtInput->installEventFilter(new UndoKeysToWindow(txtInput, undoKeys));
}

TableLayout Form1::SelectedLayout() const {
    TableLayout layout;
    layout.scanMode = SelectedScanMode();
    if (mnuBar != nullptr) {
        layout.bitOrder = mnuBitOrder[IndexOf(BitOrder::kLsbFirst)]->isChecked()
                              ? BitOrder::kLsbFirst
                              : BitOrder::kMsbFirst;
        layout.polarity = mnuPolarity[IndexOf(Polarity::kLitIsZero)]->isChecked()
                              ? Polarity::kLitIsZero
                              : Polarity::kLitIsOne;
    }
    return layout;
}

void Form1::ShowPresetOfLayout() {
    // The preset shown is the one whose layout is selected: choosing a preset checks it, and
    // a scan mode, bit order or polarity changed by hand away from it unchecks it.
    const DisplayPreset* shown = PresetForLayout(SelectedLayout());
    const std::span<const DisplayPreset> presets = DisplayPresets();
    for (std::size_t i = 0; i < mnuPreset.size(); ++i) {
        mnuPreset[i]->setChecked(&presets[i] == shown);
    }
}

void Form1::mnuBitOrder_Click(int /*index*/) {
    ShowPresetOfLayout();
}

void Form1::mnuPolarity_Click(int /*index*/) {
    ShowPresetOfLayout();
}

void Form1::mnuPreset_Click(int index) {
    SelectLayout(DisplayPresets()[static_cast<std::size_t>(index)].layout);
}

void Form1::SelectLayout(const TableLayout& layout) {
    // Selecting the option button in code runs its handlers, as a click does.
    optMode[static_cast<std::size_t>(layout.scanMode)]->setChecked(true);
    mnuBitOrder[IndexOf(layout.bitOrder)]->setChecked(true);
    mnuPolarity[IndexOf(layout.polarity)]->setChecked(true);
    ShowPresetOfLayout();
    TabStopsAtSelectedOptions();  // Tab enters the scan modes at the one just selected
}

void Form1::BeginDotsStep() {
    dotsBeforeAction_ = dots;
}

void Form1::EndDotsStep() {
    if (dots == dotsBeforeAction_) {
        return;  // a refused shift, an extract, a reload of the same glyph: no step
    }
    undoStack->push(new DotsChange(dotsBeforeAction_, dots, [this](const DotMatrix& shown) {
        dots = shown;
        RefreshDotGrid();
    }));
}

void Form1::mnuSave_Click() {
    const QString text = txtOutput->Text();
    platform::SaveFileRequest request;
    request.caption = U("保存字模");
    request.filters = {U("汇编源文件 (*.asm *.inc)"), U("C51 源文件 (*.c *.h)"),
                       U("文本文件 (*.txt)")};
    const bool assembler = text.startsWith(QStringLiteral("DB "));
    request.selectedFilter = request.filters[assembler ? 0 : 1];
    request.defaultSuffix = assembler ? QStringLiteral("asm") : QStringLiteral("c");
    // Always a folder of this run's own: the working folder, then that of the last save. The
    // dialog would otherwise open where a dialog of an earlier run was left.
    request.folder = lastSaveFolder_.isEmpty() ? QDir::currentPath() : lastSaveFolder_;
    const QString path = platform::GetSaveFileName(this, request);
    if (path.isEmpty()) {
        return;  // cancelled
    }
    // Through the output targets the tools and the export dialog write with: a file is
    // replaced whole or not at all (a new file beside it, renamed over it once every byte is
    // on disk), a link stays a link and its target is written, a FIFO or a device is written
    // where it is.
    const QByteArray bytes = text.toUtf8();
    std::string error;
    if (!SaveBytes(platform::LocalFileName(path),
                   std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                   error)) {
        platform::ShowMessage(this, {U("未能保存字模：") + QString::fromStdString(error),
                                     platform::kMbIconStop, U("保存字模"), path});
        return;
    }
    lastSaveFolder_ = QFileInfo(path).absolutePath();
}

void Form1::mnuExport_Click() {
    // Modal to the window, so that the layout it was given stays the window's; it does not
    // block, and goes when it is closed.
    auto* dialog = new ExportDialog(SelectedLayout(), libraryFolders, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void Form1::mnuExit_Click() {
    close();
}

void Form1::mnuUndo_Click() {
    undoStack->undo();
}

void Form1::mnuRedo_Click() {
    undoStack->redo();
}

void Form1::mnuCopy_Click() {
    cmdCopy_Click();
}

void Form1::mnuAbout_Click() {
    platform::ShowMessage(
        this, {U("Kestrova ") + QString::fromLatin1(kVersion) +
                   U("\r\n把一个字符变成 16 × 16 点阵，写成汇编或 C51 的字模表。\r\n\r\n"
                     "许可证：MIT\r\n\r\n"
                     "汉字库 HZK16.dat 由 kestrova-hzk16 从 Debian 的 xfonts-base 所带的 "
                     "16 × 16 宋体点阵字体 gb16st 生成。"),
               platform::kMbIconInformation, U("关于 Kestrova"), QString()});
}

}  // namespace kestrova
