/*
 * Turns a line of text into a table of glyph dots for firmware and shows it before it is written.
 * A change of the text, the format, the index or the art box runs Refresh(), which calls Prepare()
 * and shows the glyphs and the table's size, or the reason it failed. Saving calls Prepare() again
 * instead of keeping the last result, then asks for the paths, checks them and only then writes.
 * Prepare() takes its input from the widgets and from the values SetGlyphSize() stores. Loading
 * and saving share lastFolder_, which moves only after either succeeds.
 */
#include "window/export_dialog.h"
#include "window/texts.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <optional>

#include "firmware/glyph_set.h"
#include "firmware/table_writer.h"
#include "firmware/text_input.h"
#include "firmware/write_tables.h"
#include "glyph/library_format.h"
#include "platform/desktop.h"
#include "platform/output_target.h"
#include "window/failure_texts.h"

namespace kestrova {

namespace {

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// The formats the list offers, in their order: each that has a caption for the dialog.
const std::vector<const OutputFormatInfo*>& DialogFormats() {
    static const std::vector<const OutputFormatInfo*> formats = [] {
        std::vector<const OutputFormatInfo*> offered;
        for (const OutputFormatInfo& format : OutputFormats()) {
            if (*format.caption != '\0') {
                // The pointers refer to entries of OutputFormats(), so those must stay in place as
                // long as this list is used. The position in the list is also the item's position
                // in cboFormat, which FormatIndex() relies on.
                offered.push_back(&format);
            }
        }
        return offered;
    }();
    return formats;
}

// The two arrays run in parallel, and the position in them is the item's index in cboIndex:
// Options() reads the kind by it. A new kind needs an entry at the same place in both.
constexpr IndexKind kIndexes[] = {IndexKind::Gb2312, IndexKind::Unicode, IndexKind::None};
const char* const kIndexCaptions[] = {"GB2312 编码 (gb2312)", "Unicode 码位 (unicode)",
                                      "无 (none)"};

}  // namespace

GlyphStrip::GlyphStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picGlyphs"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GlyphStrip::SetGlyphs(std::vector<DotMatrix> glyphs) {
    glyphs_ = std::move(glyphs);
    // The scroll area leaves its widget's size alone, so the strip must resize itself for the
    // scroll range to follow. A text with the same number of glyphs leaves the size unchanged, so
    // update() is needed to show the new pictures.
    resize(sizeHint());
    update();
}

// A picture's dots: kDot pixels at 16 dots a side, fewer for larger glyphs, so that every
// picture fits the box of a 16 x 16 one.
int DotPixels(const DotMatrix& dots) {
    // The longer side decides: 32 dots get half of kDot, rounded down, while a glyph 8 wide and 16
    // high keeps kDot and uses the left half of the box. The lower bound of 1 keeps the dots of a
    // very large glyph visible, though its picture can then run past the box.
    return std::max(1, kGlyphHeight * GlyphStrip::kDot / std::max(dots.Width(), dots.Height()));
}

QRect GlyphStrip::GlyphRect(std::size_t index) const {
    const int x = kGap + static_cast<int>(index) * kPitch;
    return {x, kGap, kGlyphWidth * kDot, kGlyphHeight * kDot};
}

QSize GlyphStrip::sizeHint() const {
    return {kGap + static_cast<int>(glyphs_.size()) * kPitch, kGlyphHeight * kDot + 2 * kGap};
}

void GlyphStrip::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    // Only the pictures in the exposed part: a long text has thousands.
    const int first = std::max(0, (event->rect().left() - kGap) / kPitch);
    // An empty strip gives last = -1 and the loop does not run. Both ends divide by kPitch, the
    // step from one picture's left edge to the next, and must stay the inverse of GlyphRect().
    const int last =
        std::min(static_cast<int>(glyphs_.size()) - 1, (event->rect().right() - kGap) / kPitch);
    for (int i = first; i <= last; ++i) {
        const QRect box = GlyphRect(static_cast<std::size_t>(i));
        painter.fillRect(box, QColor(0xE8, 0xE8, 0xE8));
        const DotMatrix& dots = glyphs_[static_cast<std::size_t>(i)];
        const int dot = DotPixels(dots);
        for (int r = 0; r < dots.Height(); ++r) {
            for (int c = 0; c < dots.Width(); ++c) {
                if (dots.Get(r, c)) {
                    painter.fillRect(box.left() + c * dot, box.top() + r * dot, dot, dot,
                                     Qt::black);
                }
            }
        }
    }
}

// What one export writes: the writer's options, the glyphs and the records of the table.
struct ExportDialog::Prepared {
    WriterOptions options;
    GlyphSequence glyphs;
    // A record names its glyph by index into glyphs.distinct, so records and glyphs must come from
    // the same Prepare().
    std::vector<TableRecord> records;
};

ExportDialog::ExportDialog(const TableLayout& layout, const QStringList& libraryFolders,
                           QWidget* parent)
    : QDialog(parent), layout_(layout), lastFolder_(QDir::currentPath()) {
    setObjectName(QStringLiteral("dlgExport"));
    setWindowTitle(U("导出字符串"));
    for (const QString& folder : libraryFolders) {
        libraryFolders_.push_back(folder.toStdString());
    }

    txtText = new QLineEdit(this);
    txtText->setObjectName(QStringLiteral("txtText"));
    txtText->setMaxLength(std::numeric_limits<int>::max());  // a loaded file may be long
    cmdLoad = new QPushButton(U("载入文件(&L)..."), this);
    cmdLoad->setObjectName(QStringLiteral("cmdLoad"));
    cboEncoding = new QComboBox(this);
    cboEncoding->setObjectName(QStringLiteral("cboEncoding"));
    cboEncoding->addItem(U("UTF-8"), QStringLiteral("utf-8"));
    cboEncoding->addItem(U("GB18030"), QStringLiteral("gb18030"));
    // Each item's data is the tool's name of the choice.
    cboFormat = new QComboBox(this);
    cboFormat->setObjectName(QStringLiteral("cboFormat"));
    for (const OutputFormatInfo* format : DialogFormats()) {
        cboFormat->addItem(U(format->caption), QString::fromLatin1(format->shortName));
    }
    cboIndex = new QComboBox(this);
    cboIndex->setObjectName(QStringLiteral("cboIndex"));
    for (std::size_t i = 0; i < std::size(kIndexes); ++i) {
        cboIndex->addItem(U(kIndexCaptions[i]), QString::fromLatin1(IndexShortName(kIndexes[i])));
    }
    chkArt = new QCheckBox(U("注释中画出字形(&P)"), this);
    chkArt->setObjectName(QStringLiteral("chkArt"));
    lblLayout = new QLabel(this);
    lblLayout->setObjectName(QStringLiteral("lblLayout"));
    ShowLayout();
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns and deletes it.
    picGlyphs = new GlyphStrip;
    scrGlyphs = new QScrollArea(this);
    scrGlyphs->setObjectName(QStringLiteral("scrGlyphs"));
    scrGlyphs->setWidget(picGlyphs);
    scrGlyphs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrGlyphs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scrGlyphs->setMinimumWidth(12 * GlyphStrip::kPitch);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblNotify = new QLabel(this);
    lblNotify->setObjectName(QStringLiteral("lblNotify"));
    lblNotify->setWordWrap(true);
    cmdSave = new QPushButton(U("保存(&S)..."), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setDefault(true);
    cmdClose = new QPushButton(U("关闭"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* grid = new QGridLayout;
    auto label = [this](const char* caption, QWidget* buddy) {
        auto* l = new QLabel(U(caption), this);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label("文字(&T)：", txtText), 0, 0);
    grid->addWidget(txtText, 0, 1, 1, 3);
    grid->addWidget(label("文本文件编码(&N)：", cboEncoding), 1, 0);
    grid->addWidget(cboEncoding, 1, 1);
    grid->addWidget(cmdLoad, 1, 2);
    grid->addWidget(label("格式(&M)：", cboFormat), 2, 0);
    grid->addWidget(cboFormat, 2, 1);
    grid->addWidget(label("索引(&I)：", cboIndex), 3, 0);
    grid->addWidget(cboIndex, 3, 1);
    grid->addWidget(chkArt, 4, 1, 1, 2);
    grid->addWidget(label("字模布局：", lblLayout), 5, 0);
    grid->addWidget(lblLayout, 5, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(scrGlyphs);
    top->addWidget(lblCount);
    top->addWidget(lblNotify);
    top->addLayout(buttons);

    // Starts with what firmware wants: one glyph per character, found by its GB2312 code, and
    // its picture beside it.
    cboIndex->setCurrentIndex(0);
    chkArt->setChecked(true);

    // Connected only after the starting choices are made, so those do not each run Refresh(); the
    // single call at the end fills the display. The widgets it touches must all exist by then.
    connect(txtText, &QLineEdit::textChanged, this, [this] { txtText_Change(); });
    connect(cmdLoad, &QPushButton::clicked, this, [this] { cmdLoad_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cboFormat, &QComboBox::currentIndexChanged, this, [this] { Options_Change(); });
    connect(cboIndex, &QComboBox::currentIndexChanged, this, [this] { Options_Change(); });
    connect(chkArt, &QCheckBox::toggled, this, [this] { Options_Change(); });
    Refresh();
}

std::size_t ExportDialog::FormatIndex() const {
    return static_cast<std::size_t>(std::max(0, cboFormat->currentIndex()));
}

WriterOptions ExportDialog::Options() const {
    WriterOptions options;
    options.format = DialogFormats()[FormatIndex()]->format;
    options.index = kIndexes[static_cast<std::size_t>(std::max(0, cboIndex->currentIndex()))];
    // The box keeps its tick while a format without pictures disables it, so the tick alone is not
    // enough. Going back to a format that takes them brings the user's choice back.
    options.art = chkArt->isChecked() && FormatTakesArt(options.format);
    options.layout = layout_;
    return options;
}

void ExportDialog::SetGlyphSize(int size, bool halfWidth, const std::string& libraryFile) {
    // All three values are stored before Refresh(), since Loading() reads them together. The
    // layout line is written again because the scan mode's caption depends on the size.
    size_ = size;
    halfWidth_ = halfWidth;
    libraryFile_ = libraryFile;
    ShowLayout();
    Refresh();
}

void ExportDialog::ShowLayout() {
    // The scan mode as it is named at the glyphs' size: "AB CD" up to 16 dots wide, "rows"
    // beyond.
    lblLayout->setText(
        U("扫描方式 ") + U(ScanModeCaption(layout_.scanMode, FullWidthGlyph(size_))) + U("，") +
        U(BitOrderCaption(layout_.bitOrder)) + U("，") + U(PolarityCaption(layout_.polarity)));
}

GlyphRequest ExportDialog::Loading() const {
    GlyphRequest loading;
    loading.size = size_;
    loading.halfWidth = halfWidth_;
    // The user's file first, where it holds glyphs of the size: it would be refused otherwise.
    if (!libraryFile_.empty()) {
        const LibraryFile file = OpenLibraryFile(libraryFile_);
        // A GB2312 library must match the full-width glyph; one with other codes counts only when
        // half-width glyphs are asked for and its geometry is theirs. For a size of 16 a library
        // of 24 dot glyphs is left out, and only the folders are passed on.
        if (file.Opened() && (file.form->codes == LibraryCodes::kGb2312
                                  ? file.form->geometry == FullWidthGlyph(size_)
                                  : halfWidth_ && file.form->geometry == HalfWidthGlyph(size_))) {
            loading.libraryFolders.push_back(libraryFile_);
        }
    }
    loading.libraryFolders.insert(loading.libraryFolders.end(), libraryFolders_.begin(),
                                  libraryFolders_.end());
    return loading;
}

// Each step needs the result of the one before: text to characters, characters to glyphs, glyphs
// to records. The first failure stops it with its text in error; prepared is then only partly
// filled and must not be used.
bool ExportDialog::Prepare(Prepared& prepared, QString& error) const {
    prepared.options = Options();
    const GlyphRequest loading = Loading();
    std::vector<char32_t> characters;
    const QString text = txtText->text();
    if (const Failure f = SplitCharacters(text, characters); f.Failed()) {
        error = WindowText(f);
        return false;
    }
    // Gives LoadGlyphs() a way from a character's index to its place in the text. It holds text by
    // reference and must not outlive this call.
    const PositionOf positionOf = [&text](std::size_t index) {
        return CharacterPosition(text, 1, index);
    };
    if (const Failure f = LoadGlyphs(loading, characters, prepared.glyphs, positionOf);
        f.Failed()) {
        error = WindowText(f);
        return false;
    }
    if (Failure f; !MakeRecords(prepared.glyphs, prepared.options.index, prepared.records, f)) {
        error = WindowText(f);
        return false;
    }
    return true;
}

void ExportDialog::Refresh() {
    chkArt->setEnabled(DialogFormats()[FormatIndex()]->takesArt);
    Prepared prepared;
    QString error;
    // Empty text is no failure: Prepare() is skipped, and error stays empty and clears lblNotify.
    // In both cases the strip and the count are reset, so that nothing from an earlier text
    // remains on show.
    const bool empty = txtText->text().isEmpty();
    if (empty || !Prepare(prepared, error)) {
        picGlyphs->SetGlyphs({});
        lblCount->setText(U("字形 0 个，0 字节"));
        lblNotify->setText(error);
        return;
    }
    // Each distinct glyph once: in key order with an index, else in order of first use.
    std::vector<DotMatrix> pictures;
    // The dots are copied, not moved out, because MeasureGlyphTable() still reads prepared.glyphs
    // below.
    if (prepared.options.index == IndexKind::None) {
        for (const GlyphEntry& entry : prepared.glyphs.distinct) {
            pictures.push_back(entry.dots);
        }
    } else {
        for (const TableRecord& record : prepared.records) {
            pictures.push_back(prepared.glyphs.distinct[record.glyph].dots);
        }
    }
    picGlyphs->SetGlyphs(std::move(pictures));
    const TableSize size = MeasureGlyphTable(prepared.glyphs, prepared.options);
    QString count = U("字形 ") + QString::number(size.glyphs) + U(" 个，") +
                    QString::number(size.bytes) + U(" 字节");
    if (size.indexBytes > 0) {
        count += U("，索引 ") + QString::number(size.indexBytes) + U(" 字节");
    }
    // Below, SizeWarning() is asked only whether there is a warning; the dialog has its own words
    // for it. Without one the empty text removes the reason an earlier refresh left.
    lblCount->setText(count);
    // A table put in the 8051's code space that is larger than it.
    lblNotify->setText(SizeWarning(size, prepared.options).empty()
                           ? QString()
                           : U("注意：字模表有 %1 字节，超出 8051 程序存储器的 65536 字节")
                                 .arg(QString::number(size.bytes)));
}

void ExportDialog::txtText_Change() {
    Refresh();
}

void ExportDialog::Options_Change() {
    Refresh();
}

// lead says what was not done and reason why. path is empty when the failure lies in preparing the
// table, and holds two lines when a table and its index file are saved.
void ExportDialog::Fail(const QString& lead, const QString& reason, const QString& path) {
    platform::ShowMessage(this, {lead + reason, platform::kMbIconStop, U("导出字符串"), path});
}

void ExportDialog::cmdLoad_Click() {
    platform::OpenFileRequest request;
    request.caption = U("载入文本文件");
    request.filters = {U("文本文件 (*.txt)"), U("所有文件 (*)")};
    request.folder = lastFolder_;
    const QString path = platform::GetOpenFileName(this, request);
    if (path.isEmpty()) {
        return;  // cancelled
    }
    // A FIFO or a device would hold the window until someone writes to it, or forever.
    if (const QFileInfo info(path); !info.isFile()) {
        // exists() separates the two refusals: a folder or a device is there but is not a regular
        // file, while a path with nothing behind it is reported as missing.
        const QString name = FromStd(ShownName(platform::LocalFileName(path)));
        Fail(U("未能载入文本文件："),
             info.exists() ? U("%1 不是普通文件").arg(name) : U("%1 不存在").arg(name), path);
        return;
    }
    TextSource options;
    options.inputFile = platform::LocalFileName(path);
    options.inputEncoding = cboEncoding->currentData().toString() == QStringLiteral("gb18030")
                                ? InputEncoding::Gb18030
                                : InputEncoding::Utf8;
    QString text;
    std::optional<os::FileIdentity> source;
    if (const Failure f = ReadText(options, text, source, kTextLimit); f.Failed()) {
        QString reason = WindowText(f);
        // A file that is not UTF-8 is most often a GBK one, which the other encoding reads.
        if (f.code == FailureCode::kTextNotEncoded &&
            options.inputEncoding == InputEncoding::Utf8) {
            // Useful only with UTF-8 chosen: with GB18030 already selected the advice would name
            // the setting in use.
            reason += U("；GBK 或 GB18030 的文件请把文本文件编码选为 GB18030");
        }
        Fail(U("未能载入文本文件："), reason, path);
        return;
    }
    lastFolder_ = QFileInfo(path).absolutePath();
    // Line breaks separate nothing in the output; the text line shows the text without them.
    text.remove(QLatin1Char('\r'));
    // A file with AB on one line and CD on the next becomes ABCD. setText() emits textChanged when
    // the text differs, and that reaches Refresh(), so it is not called here.
    text.remove(QLatin1Char('\n'));
    txtText->setText(text);
}

// Serves the table and its index file alike. An empty result means the user cancelled; start may
// be a folder or a full file path.
QString ExportDialog::AskSavePath(const QString& caption, const QString& filter,
                                  const QString& suffix, const QString& start) {
    platform::SaveFileRequest request;
    request.caption = caption;
    request.filters = {filter};
    request.selectedFilter = filter;
    request.defaultSuffix = suffix;
    request.folder = start;
    return platform::GetSaveFileName(this, request);
}

void ExportDialog::cmdSave_Click() {
    Prepared prepared;
    // Prepared before the user is asked for a path, so that text which cannot be exported is
    // refused first.
    if (QString reason; !Prepare(prepared, reason)) {
        Fail(U("未能导出："), reason, QString());
        return;
    }
    const OutputFormatInfo& format = *DialogFormats()[FormatIndex()];
    const QString path =
        AskSavePath(U("导出字符串"), U(format.filter), U(format.suffix), lastFolder_);
    if (path.isEmpty()) {
        return;  // cancelled
    }
    // The keys of a binary file go into a file of their own, of the same kind, beside it by
    // default.
    QString indexPath;
    if (format.indexInOwnFile && prepared.options.index != IndexKind::None) {
        const QFileInfo info(path);
        // For font.v2.bin with the suffix bin, completeBaseName() gives font.v2 and the proposal
        // is font.v2_index.bin in the same folder.
        indexPath = AskSavePath(
            U("保存索引文件"), U(format.filter), U(format.suffix),
            info.dir().filePath(info.completeBaseName() + U("_index.") + U(format.suffix)));
        if (indexPath.isEmpty()) {
            return;  // cancelled: nothing is written
        }
    }
    const QStringList paths =
        indexPath.isEmpty() ? QStringList{path} : QStringList{path, indexPath};
    const QString detail = paths.join(QLatin1Char('\n'));
    // Where each file goes, and that it is neither the other nor the library the glyphs come
    // from: a binary file saved over HZK16.dat would destroy it.
    const std::vector<std::string> libraries = LibrariesToRead(Loading());
    // All targets are planned and checked before WriteTables() runs, so a refused index file also
    // stops the table from being written.
    std::vector<OutputPlan> plans;
    for (const QString& target : paths) {
        std::string error;
        OutputFailure failure;
        std::optional<OutputPlan> plan =
            PlanOutput(platform::LocalFileName(target), error, &failure);
        if (!plan) {
            Fail(U("未能保存："), WindowText(WriteFailure(error, failure)), detail);
            return;
        }
        const bool overLibrary =
            std::any_of(libraries.begin(), libraries.end(), [&plan](const std::string& library) {
                return IsSameFile(*plan, os::IdentityOfPath(library));
            });
        if (overLibrary) {
            Fail(U("未能保存："),
                 U("%1 是读取字形的汉字库，请另选一个文件")
                     .arg(FromStd(ShownName(platform::LocalFileName(target)))),
                 detail);
            return;
        }
        if (!plans.empty() && IsSameTarget(plans[0], *plan)) {
            Fail(U("未能保存："), U("索引文件与字模文件是同一个文件，请选两个不同的文件"), detail);
            return;
        }
        // A FIFO that no program reads would hold the window until one does.
        plan->needReader = true;
        // Pointers to the plans are taken only after the loop, since push_back may move the
        // elements. Without an index file WriteTables() gets null for the second plan.
        plans.push_back(std::move(*plan));
    }
    // Both files are finished before either replaces what is there: whole, or not at all.
    if (const Failure f = WriteTables(prepared.glyphs, prepared.options, plans[0],
                                      plans.size() > 1 ? &plans[1] : nullptr);
        f.Failed()) {
        Fail(U("未能保存："), WindowText(f), detail);
        return;
    }
    // Reached only after a successful write. The folder is that of the table, not of the index,
    // and the dialog stays open for another export.
    lastFolder_ = QFileInfo(path).absolutePath();
}

}  // namespace kestrova
