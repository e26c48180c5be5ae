#include "window/read_table_dialog.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "glyph/hex_text.h"
#include "render/candidate_glyphs.h"
#include "table/table_generator.h"
#include "window/texts.h"

namespace kestrova {

namespace {

// The first three pictures are drawn large: a person should recognise the character at a
// glance. The rest are smaller, and still large enough to read.
constexpr int kProminent = 3;
constexpr int kLargeDot = 8;  // pixels per dot: a 128-pixel picture
constexpr int kSmallDot = 4;  // a 64-pixel picture
constexpr int kLargeWidth = 210;
constexpr int kSmallWidth = 168;
constexpr int kPadding = 6;
// The picture list's width at first: four small tiles a row, where the screen has room.
constexpr int kPreferredPicturesWidth = 4 * (kSmallWidth + 8) + 32;
constexpr int kPreferredPicturesHeight = 420;

enum Role { kDotsRole = Qt::UserRole + 1, kProminentRole, kWidthRole };

// A picture's dots, a byte each, row by row; its width goes into kWidthRole.
QByteArray DotBytes(const DotMatrix& dots) {
    QByteArray bytes(dots.Width() * dots.Height(), '\0');
    for (int r = 0; r < dots.Height(); ++r) {
        for (int c = 0; c < dots.Width(); ++c) {
            bytes[r * dots.Width() + c] = dots.Get(r, c) ? '\1' : '\0';
        }
    }
    return bytes;
}

// The pixels of a dot in a picture of a glyph of `side` dots (its longer side): a 16 x 16
// glyph's dots, or fewer, so that every picture fits the box of a 16 x 16 one.
int DotPixels(int dot16, int side) {
    return std::max(1, dot16 * kGlyphWidth / std::max(side, 1));
}

QString CodeText(std::uint16_t code) {
    return QString::fromStdString(Hex(code, code > 0xFF ? 4 : 2));
}

// A record's key as the list names it: "B0A1" for a code page 936 code, "U+5EA6" for a code
// point.
QString KeyText(const ParsedTable& table) {
    const QString key = QString::fromStdString(Hex(*table.key, 4));
    return table.keyKind == KeyKind::kCodePoint ? U("U+") + key : key;
}

// The printable character a record's key names, or an empty text.
QString KeyCharacter(const ParsedTable& table) {
    if (table.keyKind == KeyKind::kCodePoint) {
        const auto code = static_cast<char32_t>(*table.key);
        return QChar::isPrint(code) ? QString::fromUcs4(&code, 1) : QString();
    }
    const QString character = CandidateCharacter(static_cast<std::uint16_t>(*table.key));
    return !character.isEmpty() && character.at(0).isPrint() ? character : QString();
}

// The phrases of a text, each with the "，" that ends it.
QStringList Phrases(const QString& text) {
    QStringList phrases;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QChar(u'，')) {
            phrases << text.mid(start, i + 1 - start);
            start = i + 1;
        }
    }
    if (start < text.size()) {
        phrases << text.mid(start);
    }
    return phrases;
}

// The text broken into lines after its "，" where a line would be wider than `width`: a line
// is broken between phrases, never inside one.
QString BreakAtPhrases(const QString& text, const QFontMetrics& metrics, int width) {
    QString broken;
    QString line;
    for (const QString& phrase : Phrases(text)) {
        if (!line.isEmpty() && metrics.horizontalAdvance(line + phrase) > width) {
            broken += line + QLatin1Char('\n');
            line.clear();
        }
        line += phrase;
    }
    return broken + line;
}

// The width of the widest line of a text.
int WidestLine(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

QString LayoutText(const TableLayout& layout, const GlyphGeometry& geometry) {
    return U(ScanModeCaption(layout.scanMode, geometry)) + U("，") +
           U(BitOrderCaption(layout.bitOrder)) + U("，") + U(PolarityCaption(layout.polarity));
}

// Paints one way to read the table: its picture, and below it the character found and the
// layouts, in a tile of a fixed width; the first three tiles are larger.
class PictureDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool large = index.data(kProminentRole).toBool();
        const QString caption = index.data(Qt::DisplayRole).toString();
        // As wide as the tile of its kind, or as its caption's widest line: a caption's lines
        // are whole, never wrapped inside a phrase.
        const int width = std::max(large ? kLargeWidth : kSmallWidth,
                                   WidestLine(TextFont(option, large), caption) + 2 + 2 * kPadding);
        const int side = (large ? kLargeDot : kSmallDot) * kGlyphWidth;
        const QRect text = TextFont(option, large)
                               .boundingRect(QRect(0, 0, width - 2 - 2 * kPadding, 10000),
                                             Qt::AlignHCenter | Qt::TextWordWrap, caption);
        return {width, 1 + kPadding + side + 1 + kPadding + text.height() + kPadding + 1};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool large = index.data(kProminentRole).toBool();
        const QByteArray dots = index.data(kDotsRole).toByteArray();
        const int width = std::max(1, index.data(kWidthRole).toInt());
        const int height = static_cast<int>(dots.size()) / width;
        const int dot = DotPixels(large ? kLargeDot : kSmallDot, std::max(width, height));
        const int side = (large ? kLargeDot : kSmallDot) * kGlyphWidth;
        const QRect tile = option.rect.adjusted(1, 1, -1, -1);
        painter->save();
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        if (selected) {
            painter->fillRect(tile, option.palette.highlight());
        }
        // The picture: lit dots black on white, as the grid shows them with its first colours.
        const QRect picture(tile.left() + (tile.width() - side) / 2, tile.top() + kPadding, side,
                            side);
        painter->fillRect(picture, Qt::white);
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < width; ++c) {
                const int at = r * width + c;
                if (at < dots.size() && dots.at(at) != '\0') {
                    painter->fillRect(picture.left() + c * dot, picture.top() + r * dot, dot, dot,
                                      Qt::black);
                }
            }
        }
        painter->setPen(QColor(160, 160, 160));
        painter->drawRect(picture.adjusted(-1, -1, 0, 0));
        painter->setFont(Font(option, large));
        painter->setPen(selected ? option.palette.highlightedText().color()
                                 : option.palette.text().color());
        const QRect text(tile.left() + kPadding, picture.bottom() + 1 + kPadding,
                         tile.width() - 2 * kPadding, tile.bottom() - picture.bottom() - kPadding);
        painter->drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                          index.data(Qt::DisplayRole).toString());
        if ((option.state & QStyle::State_HasFocus) != 0) {
            painter->setPen(QPen(option.palette.text().color(), 1, Qt::DotLine));
            painter->drawRect(tile.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }

  private:
    static QFontMetrics TextFont(const QStyleOptionViewItem& option, bool large) {
        return QFontMetrics(Font(option, large));
    }
    static QFont Font(const QStyleOptionViewItem& option, bool large) {
        QFont font = option.font;
        if (large) {
            font.setBold(true);
        }
        return font;
    }
};

}  // namespace

const GlyphSet& CandidateSetCache::Get(const std::vector<std::string>& folders,
                                       const LibraryFiles& files) {
    const std::string found = FindLibrary(folders, files).path;
    if (!set_ || found != library_.path || library_.status == LibraryStatus::ReadFailed) {
        CandidateGlyphs glyphs = BuildCandidateGlyphs(folders, files);
        set_.emplace(std::move(glyphs.glyphs));
        library_ = std::move(glyphs.library);
        ++builds_;
    }
    return *set_;
}

ReadTableDialog::ReadTableDialog(QWidget* parent, std::vector<ParsedTable> tables,
                                 ReadTableSource source)
    : QDialog(parent), tables_(std::move(tables)), source_(std::move(source)) {
    setObjectName(QStringLiteral("dlgReadTable"));
    setWindowTitle(U("读入字模"));
    rankings_.resize(tables_.size());

    auto* pictures = new QVBoxLayout;
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("lblReadNote"));
    note_->setWordWrap(true);
    pictures->addWidget(note_);

    pictureList_ = new QListWidget(this);
    pictureList_->setObjectName(QStringLiteral("lstPictures"));
    pictureList_->setViewMode(QListView::IconMode);
    pictureList_->setMovement(QListView::Static);
    pictureList_->setResizeMode(QListView::Adjust);
    pictureList_->setWrapping(true);
    pictureList_->setSpacing(4);
    pictureList_->setSelectionMode(QAbstractItemView::SingleSelection);
    pictureList_->setItemDelegate(new PictureDelegate(pictureList_));
    // At the least one large tile, and a scroll bar for the rest: the dialog fits the screen
    // at any scale.
    const int scrollBar = pictureList_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    pictureList_->setMinimumSize(kLargeWidth + 2 * 8 + scrollBar + 2 * pictureList_->frameWidth(),
                                 kLargeDot * kGlyphWidth + 4 * kPadding + 2 * 8);
    pictures->addWidget(pictureList_, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* take = buttons->addButton(U("读入"), QDialogButtonBox::AcceptRole);
    buttons->addButton(U("取消"), QDialogButtonBox::RejectRole);
    take->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(pictureList_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    pictures->addWidget(buttons);

    auto* layout = new QHBoxLayout(this);
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    if (tables_.size() > 1) {
        QStringList texts;
        tableList_ = new QListWidget(this);
        tableList_->setObjectName(QStringLiteral("lstTables"));
        tableList_->setSelectionMode(QAbstractItemView::SingleSelection);
        for (std::size_t i = 0; i < tables_.size(); ++i) {
            const ParsedTable& table = tables_[i];
            QString text = U("第 %1 个").arg(i + 1);
            if (table.key) {
                text += U("，键 ") + KeyText(table);
                const QString character = KeyCharacter(table);
                if (!character.isEmpty()) {
                    text += U("（") + character + U("）");
                }
            }
            if (!table.label.empty()) {
                text += U("，") + QString::fromStdString(table.label);
            }
            text += U("，第 %1 行").arg(table.firstLine);
            texts << text;
        }
        // As wide as the widest text, up to a third of the screen; wider texts are broken
        // between their phrases, and the list is never narrower than its widest phrase.
        const QFontMetrics metrics(tableList_->font());
        int widest = 0;
        int widestPhrase = 0;
        for (const QString& text : texts) {
            widest = std::max(widest, metrics.horizontalAdvance(text));
            for (const QString& phrase : Phrases(text)) {
                widestPhrase = std::max(widestPhrase, metrics.horizontalAdvance(phrase));
            }
        }
        const int textWidth = std::min(widest, std::max(available.width() / 3, widestPhrase));
        for (const QString& text : texts) {
            tableList_->addItem(BreakAtPhrases(text, metrics, textWidth));
        }
        tableList_->setTextElideMode(Qt::ElideNone);
        tableList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The item's text margins, the frame and the vertical scroll bar beside the texts.
        const int margin = 2 * (tableList_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
        tableList_->setFixedWidth(textWidth + margin + 4 + scrollBar +
                                  2 * tableList_->frameWidth());
        layout->addWidget(tableList_);
        connect(tableList_, &QListWidget::currentRowChanged, this, [this](int row) {
            if (row >= 0) {
                ShowTable(row);
            }
        });
    }
    layout->addLayout(pictures, 1);

    if (tableList_ != nullptr) {
        tableList_->setCurrentRow(0);  // shows the first table
    } else if (!tables_.empty()) {
        ShowTable(0);
    } else {
        take->setEnabled(false);  // nothing to take
    }
    pictureList_->setFocus();
    // Four small tiles a row where the screen has room for them, and no larger than the
    // screen's free area, less a margin for the window's frame.
    const QSize frame(16, 48);
    const QSize preferred(
        layout->minimumSize().width() - pictureList_->minimumWidth() + kPreferredPicturesWidth,
        layout->minimumSize().height() - pictureList_->minimumHeight() + kPreferredPicturesHeight);
    resize(preferred.boundedTo(available.size() - frame).expandedTo(minimumSizeHint()));
}

const LayoutRanking& ReadTableDialog::RankingOf(int index) {
    std::optional<LayoutRanking>& ranking = rankings_[static_cast<std::size_t>(index)];
    if (!ranking) {
        const std::vector<std::uint8_t>& bytes = tables_[static_cast<std::size_t>(index)].bytes;
        ranking = source_.known ? RankLayouts(bytes, *source_.set, *source_.known)
                                : RankLayouts(bytes, *source_.set);
        if (source_.known && !ranking->searchedWholeSet) {
            // The readings were compared with the input box's glyph; one far from it is not that
            // character, and is named after the glyph of the whole set nearest it.
            std::optional<LayoutRanking> whole;
            for (Interpretation& reading : ranking->interpretations) {
                if (reading.distance <= kKnownGlyphReach) {
                    continue;
                }
                if (!whole) {
                    whole = RankLayouts(bytes, *source_.set);
                }
                for (const Interpretation& found : whole->interpretations) {
                    if (found.picture == reading.picture) {
                        reading.named = found.named;
                        reading.code = found.code;
                        reading.distance = found.distance;
                        break;
                    }
                }
            }
        }
    }
    return *ranking;
}

void ReadTableDialog::ShowTable(int index) {
    shownTable_ = index;
    const LayoutRanking& ranking = RankingOf(index);
    QStringList notes;
    if (!source_.note.isEmpty()) {
        notes << source_.note;
    }
    if (source_.known) {
        notes << (ranking.searchedWholeSet
                      ? U("没有一种排列与输入框中的“%1”相差 %2 点以内：已在全部字形中查找。")
                            .arg(source_.knownText)
                            .arg(kKnownGlyphReach)
                      : U("与输入框中的“%1”比较。").arg(source_.knownText));
    }
    notes << U("选一种读法（方向键），按 Enter 读入到点阵，Esc 取消。");
    note_->setText(notes.join(QLatin1Char('\n')));

    pictureList_->clear();
    for (std::size_t i = 0; i < ranking.interpretations.size(); ++i) {
        const Interpretation& interpretation = ranking.interpretations[i];
        auto* item = new QListWidgetItem(Describe(interpretation), pictureList_);
        item->setData(kDotsRole, DotBytes(interpretation.picture));
        item->setData(kWidthRole, interpretation.picture.Width());
        item->setData(kProminentRole, i < kProminent);
        item->setTextAlignment(Qt::AlignHCenter);
    }
    if (pictureList_->count() > 0) {
        pictureList_->setCurrentRow(0);  // the best one
    }
}

QString ReadTableDialog::CharacterOf(const Interpretation& interpretation) const {
    if (!interpretation.named) {
        return {};
    }
    // The input box's character as the user typed it, where the reading found its glyph.
    if (source_.known && interpretation.code == source_.known->code &&
        interpretation.distance <= kKnownGlyphReach) {
        return source_.knownText;
    }
    return CandidateCharacter(interpretation.code);
}

QString ReadTableDialog::Describe(const Interpretation& interpretation) const {
    QString text;
    const QString character = CharacterOf(interpretation);
    if (!interpretation.named) {
        text = U("未认出字符");
    } else {
        const bool blank = character.isEmpty() || character.trimmed().isEmpty();
        text = (blank ? U("空白") : U("“") + character + U("”")) + U(" ") +
               (interpretation.code != 0 ? CodeText(interpretation.code) : QString()) +
               U("，相差 %1 点").arg(interpretation.distance);
    }
    for (const TableLayout& layout : interpretation.layouts) {
        text += QLatin1Char('\n') + LayoutText(layout, interpretation.picture.Geometry());
    }
    return text;
}

const ParsedTable& ReadTableDialog::SelectedTable() const {
    return tables_[static_cast<std::size_t>(shownTable_)];
}

const Interpretation& ReadTableDialog::SelectedInterpretation() const {
    const LayoutRanking& ranking = *rankings_[static_cast<std::size_t>(shownTable_)];
    const int row = std::max(pictureList_->currentRow(), 0);
    return ranking.interpretations[static_cast<std::size_t>(row)];
}

TableLayout ReadTableDialog::SelectedLayout(const TableLayout& current) const {
    const std::vector<TableLayout>& layouts = SelectedInterpretation().layouts;
    for (const TableLayout& layout : layouts) {
        if (layout == current) {
            return layout;
        }
    }
    for (const TableLayout& layout : layouts) {
        if (layout.bitOrder == current.bitOrder && layout.polarity == current.polarity) {
            return layout;
        }
    }
    return layouts.front();
}

}  // namespace kestrova
