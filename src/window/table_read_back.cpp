#include <QByteArray>
#include <QStringList>
#include <string_view>

#include "platform/desktop.h"
#include "render/candidate_glyphs.h"
#include "render/glyph_renderer.h"
#include "table/table_parser.h"
#include "window/form1.h"
#include "window/read_table_dialog.h"

namespace kestrova {

namespace {

QString U(const char* text) {
    return QString::fromUtf8(text);
}

// What the dialog says when the set lacks the library's glyphs.
QString LibraryNote(const LibraryOutcome& library) {
    if (library.status == LibraryStatus::NotFound) {
        QStringList searched;
        for (const std::string& path : library.searched) {
            searched << QString::fromStdString(path);
        }
        return U("未能找到汉字库，只与 95 个 ASCII 字符比较。查找过的路径：") +
               searched.join(U("、"));
    }
    if (library.status == LibraryStatus::ReadFailed) {
        return U("未能读出汉字库 ") + QString::fromStdString(library.path) + U("（") +
               QString::fromStdString(library.errorDescription) +
               U("），只与 95 个 ASCII 字符比较。");
    }
    return {};
}

}  // namespace

void Form1::mnuReadTable_Click() {
    ReadTable(platform::ClipboardText());
}

void Form1::mnuReadOutput_Click() {
    ReadTable(txtOutput->Text());
}

void Form1::ReadTable(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    TableParseResult parsed =
        ParseTables(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    if (!parsed.Ok()) {
        platform::ShowMessage(this, {U("未能读入字模：") + QString::fromStdString(parsed.error),
                                     platform::kMbIconStop, U("读入字模"), QString()});
        return;
    }

    std::vector<std::string> folders;
    for (const QString& folder : libraryFolders) {
        folders.push_back(folder.toStdString());
    }
    ReadTableSource source;
    source.set = &candidateSet.Get(folders, *libraryFiles);
    source.note = LibraryNote(candidateSet.Library());
    // The character of the input box names the table when some layout comes near its glyph,
    // drawn in the style the window draws it in now.
    if (const QString character = FirstCharacter(txtInput->text()); !character.isEmpty()) {
        const KnownGlyph known =
            LoadKnownGlyph(character, SelectedRenderStyle(), folders, *libraryFiles);
        source.known = known.glyph;
        source.knownText = character;
    }

    ReadTableDialog dialog(this, std::move(parsed.tables), std::move(source));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const DotMatrix picture = dialog.SelectedInterpretation().picture;
    const TableLayout layout = dialog.SelectedLayout(SelectedLayout());

    const UserAction action(*this);  // the new dots are one step of the undo history
    StopAnimation();
    // The picked dots come from no character: the input box is emptied first, so that no
    // later click on a style box loads a glyph over them.
    txtInput->clear();
    dots = picture;
    RefreshDotGrid();
    // The next extract gives the table back byte for byte.
    SelectLayout(layout);
}

}  // namespace kestrova
