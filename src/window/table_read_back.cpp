#include "window/table_read_back.h"

#include <QByteArray>
#include <QStringList>
#include <string_view>

#include "platform/desktop.h"
#include "render/candidate_glyphs.h"
#include "render/glyph_renderer.h"
#include "table/table_parser.h"
#include "window/texts.h"
#include "window/window_host.h"

namespace kestrova {

namespace {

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

TableReadBack::TableReadBack(WindowHost& window) : window_(window) {}

void TableReadBack::ReadClipboard() {
    Read(platform::ClipboardText());
}

void TableReadBack::ReadOutputBox() {
    Read(window_.OutputText());
}

void TableReadBack::Read(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    TableParseResult parsed =
        ParseTables(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    if (!parsed.Ok()) {
        platform::ShowMessage(window_.DialogParent(),
                              {U("未能读入字模：") + QString::fromStdString(parsed.error),
                               platform::kMbIconStop, U("读入字模"), QString()});
        return;
    }

    std::vector<std::string> folders;
    for (const QString& folder : window_.LibraryFolderList()) {
        folders.push_back(folder.toStdString());
    }
    ReadTableSource source;
    const LibraryFiles& files = window_.LibraryFileReader();
    source.set = &candidateSet_.Get(folders, files);
    source.note = LibraryNote(candidateSet_.Library());
    // The character of the input box names the table when some layout comes near its glyph,
    // drawn in the style the window draws it in now.
    if (const QString character = window_.InputCharacter(); !character.isEmpty()) {
        const KnownGlyph known =
            LoadKnownGlyph(character, window_.SelectedRenderStyle(), folders, files);
        source.known = known.glyph;
        source.knownText = character;
    }

    ReadTableDialog dialog(window_.DialogParent(), std::move(parsed.tables), std::move(source));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const DotMatrix picture = dialog.SelectedInterpretation().picture;
    const TableLayout layout = dialog.SelectedLayout(window_.SelectedLayout());

    window_.SetDotsAsOneStep(picture);
    // The next extract gives the table back byte for byte.
    window_.SelectLayout(layout);
}

}  // namespace kestrova
