#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "glyph/glyph_library.h"
#include "table/layout_ranking.h"
#include "table/table_layout.h"
#include "table/table_parser.h"

class QLabel;
class QListWidget;

namespace kestrova {

// The whole set of candidate glyphs of a window, made on first use rather than at start-up,
// and kept for the run: it is made again only when the folders give another library file
// than the one it was made from, or when that file could not be read.
class CandidateSetCache {
  public:
    const GlyphSet& Get(const std::vector<std::string>& folders, const LibraryFiles& files);
    // How the library went when the set was last made.
    const LibraryOutcome& Library() const { return library_; }
    // The sets made so far (a diagnostic for tests).
    int Builds() const { return builds_; }

  private:
    std::optional<GlyphSet> set_;
    LibraryOutcome library_;
    int builds_ = 0;
};

// What the tables read back are compared with: the whole set, and the character of the input
// box when it holds one whose glyph could be had.
struct ReadTableSource {
    const GlyphSet* set = nullptr;
    std::optional<CandidateGlyph> known;
    QString knownText;  // the known character as the user sees it
    QString note;       // said above the pictures (a library that could not be read)
};

// The dialog of 编辑 → 读入字模: the ways to read one of the tables, best first, as pictures
// of their dots with the character found and the layouts that give them. The first three are
// drawn large. When the text held several tables, a list beside the pictures chooses the
// table. Enter takes the selected picture, Escape cancels, the arrow keys move between the
// pictures (and, in the list, between the tables). A table is ranked when it is first shown.
class ReadTableDialog : public QDialog {
    Q_OBJECT
  public:
    ReadTableDialog(QWidget* parent, std::vector<ParsedTable> tables, ReadTableSource source);

    // The table and the way to read it that are selected; after the dialog is accepted, those
    // taken. Only for a dialog of one table or more.
    const ParsedTable& SelectedTable() const;
    const Interpretation& SelectedInterpretation() const;
    // Of the selected interpretation's layouts, the one to set: the current layout when it is
    // among them, else the first with the current bit order and polarity, else the first.
    TableLayout SelectedLayout(const TableLayout& current) const;
    // The character an interpretation names, as the dialog shows it; empty when none.
    QString CharacterOf(const Interpretation& interpretation) const;

    // The controls, for the window's tests. The table list is nullptr for a single table.
    QListWidget* TableList() const { return tableList_; }
    QListWidget* PictureList() const { return pictureList_; }
    QLabel* NoteLabel() const { return note_; }

  private:
    void ShowTable(int index);
    const LayoutRanking& RankingOf(int index);
    QString Describe(const Interpretation& interpretation) const;

    std::vector<ParsedTable> tables_;
    ReadTableSource source_;
    std::vector<std::optional<LayoutRanking>> rankings_;
    int shownTable_ = -1;
    QListWidget* tableList_ = nullptr;
    QListWidget* pictureList_ = nullptr;
    QLabel* note_ = nullptr;
};

}  // namespace kestrova
