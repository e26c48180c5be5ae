#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "firmware/glyph_set.h"
#include "glyph/dot_matrix.h"
#include "table/table_layout.h"

namespace kestrova {

struct WriterOptions;

// A row of small glyph pictures, one dot a square of kDot pixels, left to right.
class GlyphStrip : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kDot = 2;
    static constexpr int kGap = 4;
    static constexpr int kPitch = kGlyphWidth * kDot + kGap;

    explicit GlyphStrip(QWidget* parent = nullptr);

    void SetGlyphs(std::vector<DotMatrix> glyphs);
    const std::vector<DotMatrix>& Glyphs() const { return glyphs_; }
    // The picture of glyph `index` in the strip's own coordinates.
    QRect GlyphRect(std::size_t index) const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<DotMatrix> glyphs_;
};

// 文件 → 导出字符串: the glyphs of a whole string written as one file for firmware (two for
// bin with an index: the glyphs and their keys), by the same writer as kestrova-table, so
// that the dialog and the tool give the same bytes for the same text and options. The layout
// is the window's when the dialog opened. The glyphs come from the window's library folders;
// a drawn character takes the style the input box's policy gives it, not the window's font
// boxes, as the tool draws it without style options.
class ExportDialog : public QDialog {
    Q_OBJECT
  public:
    ExportDialog(const TableLayout& layout, const QStringList& libraryFolders,
                 QWidget* parent = nullptr);

    // --- controls ---
    QLineEdit* txtText = nullptr;
    QPushButton* cmdLoad = nullptr;
    QComboBox* cboEncoding = nullptr;  // of a text file: UTF-8, GB18030
    QComboBox* cboFormat = nullptr;    // c, asm, sdas, bin
    QComboBox* cboIndex = nullptr;     // gb2312, unicode, none
    QCheckBox* chkArt = nullptr;
    QLabel* lblLayout = nullptr;
    QScrollArea* scrGlyphs = nullptr;
    GlyphStrip* picGlyphs = nullptr;
    QLabel* lblCount = nullptr;
    QLabel* lblNotify = nullptr;  // why the text cannot be exported, while it cannot
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;

    // The glyphs' size, as the window edits them: full-width glyphs `size` dots a side and, with
    // halfWidth, single-byte characters half as wide; `libraryFile`, when not empty, a library
    // file the user opened, read before the folders' when it holds glyphs of that size.
    void SetGlyphSize(int size, bool halfWidth, const std::string& libraryFile);

    // --- handlers ---
    void txtText_Change();
    void cmdLoad_Click();
    void cmdSave_Click();
    void Options_Change();

  private:
    struct Prepared;
    // The chosen format's place in the list, and the writer's options as the dialog sets them.
    std::size_t FormatIndex() const;
    WriterOptions Options() const;
    // The glyphs of the text in the chosen options, or the reason there are none.
    bool Prepare(Prepared& prepared, QString& error) const;
    // Where the glyphs come from and at which size.
    GlyphRequest Loading() const;
    void Refresh();
    void ShowLayout();
    QString AskSavePath(const QString& caption, const QString& filter, const QString& suffix,
                        const QString& start);
    void Fail(const QString& lead, const QString& reason, const QString& path);

    TableLayout layout_;
    std::vector<std::string> libraryFolders_;
    int size_ = kGlyphHeight;
    bool halfWidth_ = false;
    std::string libraryFile_;
    QString lastFolder_;  // where the file dialogs open: the working folder, then the last used
};

}  // namespace kestrova
