#include "window/export_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <optional>

#include "glyph_set.h"
#include "options.h"
#include "output_target.h"
#include "platform/desktop.h"
#include "table_writer.h"
#include "text_input.h"

namespace kestrova {

namespace {

QString U(const char* text) {
    return QString::fromUtf8(text);
}

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// The formats in list order, with what the save dialog offers for each.
struct FormatChoice {
    const char* caption;
    OutputFormat format;
    const char* filter;
    const char* suffix;
};

const FormatChoice kFormats[] = {
    {"C 源文件 (c)", OutputFormat::C, "C 源文件 (*.c *.h)", "c"},
    {"汇编 A51 (asm)", OutputFormat::Asm, "汇编源文件 (*.asm *.a51 *.inc)", "asm"},
};

// The output stream as a writer's sink.
class StreamSink : public TextSink {
  public:
    explicit StreamSink(OutputStream& stream) : stream_(stream) {}
    void Put(std::string_view text) override { stream_.Write(text); }

  private:
    OutputStream& stream_;
};

void Write(const GlyphSequence& glyphs, const TableOptions& options, TextSink& sink) {
    switch (options.format) {
        case OutputFormat::Table:
            WriteTables(glyphs, options.scanMode, options.outputSyntax, sink);
            break;
        case OutputFormat::C:
            WriteCSource(glyphs, options.scanMode, sink);
            break;
        case OutputFormat::Asm:
            WriteAsmSource(glyphs, options.scanMode, sink);
            break;
    }
}

}  // namespace

GlyphStrip::GlyphStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picGlyphs"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GlyphStrip::SetGlyphs(std::vector<DotMatrix> glyphs) {
    glyphs_ = std::move(glyphs);
    resize(sizeHint());
    update();
}

QRect GlyphStrip::GlyphRect(std::size_t index) const {
    const int x = kGap + static_cast<int>(index) * kPitch;
    return {x, kGap, 16 * kDot, 16 * kDot};
}

QSize GlyphStrip::sizeHint() const {
    return {kGap + static_cast<int>(glyphs_.size()) * kPitch, 16 * kDot + 2 * kGap};
}

void GlyphStrip::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    // Only the pictures in the exposed part: a long text has thousands.
    const int first = std::max(0, (event->rect().left() - kGap) / kPitch);
    const int last =
        std::min(static_cast<int>(glyphs_.size()) - 1, (event->rect().right() - kGap) / kPitch);
    for (int i = first; i <= last; ++i) {
        const QRect box = GlyphRect(static_cast<std::size_t>(i));
        painter.fillRect(box, QColor(0xE8, 0xE8, 0xE8));
        const DotMatrix& dots = glyphs_[static_cast<std::size_t>(i)];
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < 16; ++c) {
                if (dots.Get(r, c)) {
                    painter.fillRect(box.left() + c * kDot, box.top() + r * kDot, kDot, kDot,
                                     Qt::black);
                }
            }
        }
    }
}

// What one export writes: the glyphs, and the options that the writer reads.
struct ExportDialog::Prepared {
    TableOptions options;
    GlyphSequence glyphs;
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
    cboEncoding->addItems({U("UTF-8"), U("GB18030")});
    cboFormat = new QComboBox(this);
    cboFormat->setObjectName(QStringLiteral("cboFormat"));
    for (const FormatChoice& choice : kFormats) {
        cboFormat->addItem(U(choice.caption));
    }
    cboIndex = new QComboBox(this);
    cboIndex->setObjectName(QStringLiteral("cboIndex"));
    cboIndex->addItems({U("GB2312 编码 (gb2312)"), U("Unicode 码位 (unicode)"), U("无 (none)")});
    chkArt = new QCheckBox(U("注释中画出字形(&P)"), this);
    chkArt->setObjectName(QStringLiteral("chkArt"));
    lblLayout = new QLabel(this);
    lblLayout->setObjectName(QStringLiteral("lblLayout"));
    lblLayout->setText(U("扫描方式 ") + U(ScanModeCaption(layout_.scanMode)) + U("，") +
                       U(BitOrderCaption(layout_.bitOrder)) + U("，") +
                       U(PolarityCaption(layout_.polarity)));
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

    connect(txtText, &QLineEdit::textChanged, this, [this] { txtText_Change(); });
    connect(cmdLoad, &QPushButton::clicked, this, [this] { cmdLoad_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cboFormat, &QComboBox::currentIndexChanged, this, [this] { Options_Change(); });
    connect(cboIndex, &QComboBox::currentIndexChanged, this, [this] { Options_Change(); });
    connect(chkArt, &QCheckBox::toggled, this, [this] { Options_Change(); });
    Refresh();
}

bool ExportDialog::Prepare(Prepared& prepared, std::string& error) const {
    TableOptions& options = prepared.options;
    options.libraryFolders = libraryFolders_;
    options.scanMode = layout_.scanMode;
    options.format =
        kFormats[static_cast<std::size_t>(std::max(0, cboFormat->currentIndex()))].format;
    std::vector<char32_t> characters;
    if (const Failure f = SplitCharacters(txtText->text(), characters); f.Failed()) {
        error = f.message;
        return false;
    }
    if (const Failure f = LoadGlyphs(options, characters, prepared.glyphs); f.Failed()) {
        error = f.message;
        return false;
    }
    return true;
}

void ExportDialog::Refresh() {
    Prepared prepared;
    std::string error;
    if (txtText->text().isEmpty()) {
        picGlyphs->SetGlyphs({});
        lblCount->setText(U("字形 0 个，0 字节"));
        lblNotify->clear();
        return;
    }
    if (!Prepare(prepared, error)) {
        picGlyphs->SetGlyphs({});
        lblCount->setText(U("字形 0 个，0 字节"));
        lblNotify->setText(FromStd(error));
        return;
    }
    std::vector<DotMatrix> pictures;
    pictures.reserve(prepared.glyphs.distinct.size());
    for (const GlyphEntry& entry : prepared.glyphs.distinct) {
        pictures.push_back(entry.dots);
    }
    const std::size_t count = prepared.glyphs.order.size();
    picGlyphs->SetGlyphs(std::move(pictures));
    lblCount->setText(U("字形 ") + QString::number(count) + U(" 个，") +
                      QString::number(count * 32) + U(" 字节"));
    lblNotify->clear();
}

void ExportDialog::txtText_Change() {
    Refresh();
}

void ExportDialog::Options_Change() {
    Refresh();
}

void ExportDialog::Fail(const QString& lead, const std::string& reason, const QString& path) {
    platform::ShowMessage(this,
                          {lead + FromStd(reason), platform::kMbIconStop, U("导出字符串"), path});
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
    TableOptions options;
    options.inputFile = QFile::encodeName(path).toStdString();
    QString text;
    std::optional<os::FileIdentity> source;
    if (const Failure f = ReadText(options, text, source); f.Failed()) {
        Fail(U("未能载入文本文件："), f.message, path);
        return;
    }
    lastFolder_ = QFileInfo(path).absolutePath();
    // Line breaks separate nothing in the output; the text line shows the text without them.
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    txtText->setText(text);
}

void ExportDialog::cmdSave_Click() {
    Prepared prepared;
    std::string error;
    if (!Prepare(prepared, error)) {
        Fail(U("未能导出："), error, QString());
        return;
    }
    const FormatChoice& choice =
        kFormats[static_cast<std::size_t>(std::max(0, cboFormat->currentIndex()))];
    platform::SaveFileRequest request;
    request.caption = U("导出字符串");
    request.filters = {U(choice.filter)};
    request.selectedFilter = request.filters[0];
    request.defaultSuffix = U(choice.suffix);
    request.folder = lastFolder_;
    const QString path = platform::GetSaveFileName(this, request);
    if (path.isEmpty()) {
        return;  // cancelled
    }
    const std::optional<OutputPlan> plan = PlanOutput(QFile::encodeName(path).toStdString(), error);
    if (!plan) {
        Fail(U("未能保存："), error, path);
        return;
    }
    OutputStream stream(*plan);
    if (!stream.Open(error)) {
        Fail(U("未能保存："), error, path);
        return;
    }
    StreamSink sink(stream);
    Write(prepared.glyphs, prepared.options, sink);
    if (!stream.Commit(error)) {
        Fail(U("未能保存："), error, path);
        return;
    }
    lastFolder_ = QFileInfo(path).absolutePath();
}

}  // namespace kestrova
