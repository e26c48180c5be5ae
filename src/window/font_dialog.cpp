/*
 * Two dialogs that choose how characters are drawn: one picks the face, the other the size and
 * offset. The face dialog keeps its choice until the caller asks Face() for it; filter, list,
 * preview and the 确定 button follow one another through the list's current item. The size dialog
 * keeps no result: it passes all three values to the caller's function whenever one of them
 * changes. Both constructors set the starting values before connecting signals, so opening a
 * dialog does not count as a change by the user.
 */
#include "window/font_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/desktop.h"
#include "platform/fonts.h"
#include "window/texts.h"

namespace kestrova {

namespace {

// The list item of the window's own face: its data is empty, the default face.
constexpr int kFamilyRole = Qt::UserRole;

const char* const kPreviewText = "中文字模 AaBbYy 0123";

}  // namespace

// Builds the list with the current face selected where it has an item, then connects the handlers
// and runs lstFamilies_Change once by hand, since the selection made before the connections raised
// no call.
FontFaceDialog::FontFaceDialog(QWidget* parent, const DrawFace& current) : QDialog(parent) {
    setWindowTitle(U("字体"));
    auto* layout = new QVBoxLayout(this);
    auto* filterLabel = new QLabel(U("查找(&S)："), this);
    txtFilter = new QLineEdit(this);
    txtFilter->setObjectName(QStringLiteral("txtFilter"));
    filterLabel->setBuddy(txtFilter);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(txtFilter);
    layout->addLayout(filterRow);

    lstFamilies = new QListWidget(this);
    lstFamilies->setObjectName(QStringLiteral("lstFamilies"));
    auto* songItem = new QListWidgetItem(U("宋体（默认）"), lstFamilies);
    // The caption of this item is not a family name. Its empty data is what Face() returns and
    // what the preview resolves to a real face.
    songItem->setData(kFamilyRole, QString());
    const QString selected = QString::fromStdString(current.family);
    if (current.IsDefault()) {
        lstFamilies->setCurrentItem(songItem);
    }
    for (const QString& family : QFontDatabase::families()) {
        auto* item = new QListWidgetItem(family, lstFamilies);
        item->setData(kFamilyRole, family);
        // Family names are compared without regard to case. A face from a file, or a family that
        // is not installed, matches no item here, and with no current item 确定 is disabled.
        if (current.file.empty() && !selected.isEmpty() &&
            family.compare(selected, Qt::CaseInsensitive) == 0) {
            lstFamilies->setCurrentItem(item);
        }
    }
    layout->addWidget(lstFamilies);

    lblPreview = new QLabel(U(kPreviewText), this);
    lblPreview->setObjectName(QStringLiteral("lblPreview"));
    lblPreview->setMinimumHeight(48);
    lblPreview->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(lblPreview);

    auto* buttons = new QDialogButtonBox(this);
    cmdFile = buttons->addButton(U("从文件(&L)..."), QDialogButtonBox::ActionRole);
    cmdOK = buttons->addButton(U("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(U("取消"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    connect(txtFilter, &QLineEdit::textChanged, this, [this] { txtFilter_Change(); });
    connect(lstFamilies, &QListWidget::currentItemChanged, this, [this] { lstFamilies_Change(); });
    connect(lstFamilies, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(cmdFile, &QPushButton::clicked, this, [this] { cmdFile_Click(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lstFamilies_Change();
}

// A chosen file is returned with the family left empty, so the two are not mixed. Without a file
// the current item decides; its empty data, or no item at all, leaves the face as DrawFace
// constructs it.
DrawFace FontFaceDialog::Face() const {
    DrawFace face;
    if (!file_.isEmpty()) {
        face.file = file_.toStdString();
        return face;
    }
    const QListWidgetItem* item = lstFamilies->currentItem();
    if (item != nullptr) {
        face.family = item->data(kFamilyRole).toString().toStdString();
    }
    return face;
}

// Hides the items whose text lacks the filter, ignoring case and outer spaces; an empty filter
// shows the whole list. The first shown item is remembered as the one to select if the current one
// disappears.
void FontFaceDialog::txtFilter_Change() {
    const QString filter = txtFilter->text().trimmed();
    QListWidgetItem* firstShown = nullptr;
    for (int i = 0; i < lstFamilies->count(); ++i) {
        QListWidgetItem* item = lstFamilies->item(i);
        const bool shown = filter.isEmpty() || item->text().contains(filter, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && firstShown == nullptr) {
            firstShown = item;
        }
    }
    // The selection follows the filter, so that 确定 never takes a family the list hides.
    QListWidgetItem* current = lstFamilies->currentItem();
    // This waits until the loop has set the visibility of all items, because the change of current
    // item runs lstFamilies_Change, which tests whether the new item is hidden. If nothing
    // matches, firstShown is null, the selection is cleared and 确定 is disabled.
    if (current == nullptr || current->isHidden()) {
        lstFamilies->setCurrentItem(firstShown);
    }
}

void FontFaceDialog::lstFamilies_Change() {
    const QListWidgetItem* item = lstFamilies->currentItem();
    cmdOK->setEnabled(item != nullptr && !item->isHidden());
    if (item == nullptr) {
        // With nothing selected the preview keeps the font it last had.
        return;
    }
    const QString family = item->data(kFamilyRole).toString();
    // The default item has no family to build a font from, so the platform is asked which face
    // stands for 宋体.
    QFont font(family.isEmpty() ? platform::ResolveFace(U("宋体")) : family);
    font.setPixelSize(24);
    lblPreview->setFont(font);
}

// A cancelled file dialog returns an empty path and leaves this dialog open and unchanged. A
// chosen file closes it at once as accepted, without a press of 确定.
void FontFaceDialog::cmdFile_Click() {
    platform::OpenFileRequest request;
    request.caption = U("打开字体文件");
    request.filters = {U("字体文件 (*.ttf *.otf *.ttc *.TTF *.OTF *.TTC)"), U("所有文件 (*)")};
    request.folder = QDir::currentPath();
    const QString path = platform::GetOpenFileName(this, request);
    if (!path.isEmpty()) {
        file_ = path;
        accept();
    }
}

// Shows the current settings and reports later changes through apply. There is no cancel button,
// because each change has already been applied by the time the dialog closes.
DrawPlaceDialog::DrawPlaceDialog(QWidget* parent, const DrawSettings& current, Apply apply)
    : QDialog(parent), apply_(std::move(apply)) {
    setWindowTitle(U("字体大小和位置"));
    auto* layout = new QFormLayout(this);
    spnSize = new QSpinBox(this);
    spnSize->setObjectName(QStringLiteral("spnSize"));
    // The range is set before the value, since a spin box clamps its value to the range in force.
    // The special text replaces the number at the minimum, so the minimum must stay 0.
    spnSize->setRange(0, kMaxDrawPixelSize);
    // 0 draws the em over the glyph's height, as the window always has.
    spnSize->setSpecialValueText(U("与点阵同高"));
    spnSize->setSuffix(U(" 点"));
    spnSize->setValue(current.pixelSize);
    spnOffsetX = new QSpinBox(this);
    spnOffsetX->setObjectName(QStringLiteral("spnOffsetX"));
    // A spin box starts with the range 0 to 99, so a negative offset set before this line would
    // become 0.
    spnOffsetX->setRange(-kMaxDrawOffset, kMaxDrawOffset);
    spnOffsetX->setSuffix(U(" 点"));
    spnOffsetX->setValue(current.offsetX);
    spnOffsetY = new QSpinBox(this);
    spnOffsetY->setObjectName(QStringLiteral("spnOffsetY"));
    spnOffsetY->setRange(-kMaxDrawOffset, kMaxDrawOffset);
    spnOffsetY->setSuffix(U(" 点"));
    spnOffsetY->setValue(current.offsetY);
    layout->addRow(U("字体大小(&S)："), spnSize);
    layout->addRow(U("右移（负数左移）(&X)："), spnOffsetX);
    layout->addRow(U("下移（负数上移）(&Y)："), spnOffsetY);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(U("关闭"), QDialogButtonBox::RejectRole);
    layout->addRow(buttons);
    for (QSpinBox* box : {spnSize, spnOffsetX, spnOffsetY}) {
        connect(box, &QSpinBox::valueChanged, this, [this] { spn_Change(); });
    }
    // The button has the reject role, yet closing with it counts as accepted, as the values are
    // already in use.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
}

// The three values are handed on together, so the receiver gets the full setting whichever box
// moved.
void DrawPlaceDialog::spn_Change() {
    apply_(spnSize->value(), spnOffsetX->value(), spnOffsetY->value());
}

}  // namespace kestrova
