#include "window/table_read_back.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <string_view>

#include "firmware/glyph_set.h"
#include "glyph/library_format.h"
#include "platform/desktop.h"
#include "render/candidate_glyphs.h"
#include "render/glyph_renderer.h"
#include "table/table_parser.h"
#include "window/failure_texts.h"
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
        return U("未能读出汉字库 ") + QString::fromStdString(library.path) + U("（错误描述：") +
               QString::fromStdString(library.errorDescription) +
               U("），只与 95 个 ASCII 字符比较。");
    }
    return {};
}

// The sizes a text is read at, in the order they are tried: the window's own first.
std::vector<GlyphGeometry> ReadGeometries(int size, bool halfWidth) {
    std::vector<GlyphGeometry> geometries = {FullWidthGlyph(size)};
    if (halfWidth) {
        geometries.push_back(HalfWidthGlyph(size));
    }
    for (const bool half : {false, true}) {
        for (const int other : kWindowGlyphSizes) {
            const GlyphGeometry g = half ? HalfWidthGlyph(other) : FullWidthGlyph(other);
            if (std::find(geometries.begin(), geometries.end(), g) == geometries.end()) {
                geometries.push_back(g);
            }
        }
    }
    return geometries;
}

bool IsHalfWidth(const GlyphGeometry& geometry) {
    return geometry.width * 2 == geometry.height;
}

}  // namespace

const GlyphSet& TableReadBack::SizeCandidates(const GlyphGeometry& geometry, std::string& library) {
    const bool half = IsHalfWidth(geometry);
    // The library of the size: the user's file where it is of that size, else the folders'.
    GlyphRequest request;
    request.size = geometry.height;
    request.halfWidth = true;
    if (const LibraryFile* opened = window_.OpenedLibrary();
        opened != nullptr && opened->form->geometry == geometry &&
        (opened->form->codes == LibraryCodes::kAscii) == half) {
        request.libraryFolders.push_back(opened->path);
    }
    for (const QString& folder : window_.LibraryFolderList()) {
        request.libraryFolders.push_back(folder.toStdString());
    }
    const LibraryFiles& files = window_.LibraryFileReader();
    RunLibraries libraries;
    std::optional<LibraryFile> file;
    if (!FindRunLibraries(request, files, libraries).Failed()) {
        const std::vector<LibraryFile>& found = half ? libraries.half : libraries.full;
        if (!found.empty()) {
            file = found.front();
        }
    }
    library = file ? file->path : std::string();
    if (sizeSet_ && sizeSetGeometry_ == geometry && sizeSetLibrary_ == library) {
        return *sizeSet_;
    }
    std::vector<CandidateGlyph> glyphs;
    if (file && !ReadFormGlyphs(*file, files, glyphs).ok) {
        glyphs.clear();
        library.clear();
    }
    // The printable ASCII characters drawn at the size, as the window draws them there: in the
    // input box's style at full width, at their natural width at half width, unless the
    // half-width library gave them.
    if (!half || glyphs.empty()) {
        GlyphRenderer renderer(geometry.height);
        for (char16_t code = 0x20; code <= 0x7E; ++code) {
            const QString character(QChar{code});
            RenderStyle style = InputBoxStyle(character);
            style.wide = style.wide && !half;
            if (std::optional<DotMatrix> dots = renderer.Draw(character, style, geometry)) {
                glyphs.push_back({static_cast<std::uint16_t>(code), std::move(*dots)});
            }
        }
    }
    sizeSet_.emplace(std::move(glyphs));
    sizeSetGeometry_ = geometry;
    sizeSetLibrary_ = library;
    return *sizeSet_;
}

TableReadBack::TableReadBack(WindowHost& window) : window_(window) {}

void TableReadBack::ReadClipboard() {
    Read(platform::ClipboardText());
}

void TableReadBack::ReadOutputBox() {
    Read(window_.OutputText());
}

void TableReadBack::Read(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const std::string_view view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    const std::vector<GlyphGeometry> geometries =
        ReadGeometries(window_.GlyphSize(), window_.HalfWidth());
    GlyphGeometry geometry = geometries.front();
    TableParseResult parsed = geometry == kGlyph ? ParseTables(view) : ParseTables(view, geometry);
    if (!parsed.Ok()) {
        // Not of the window's size: the size that reads the text in the fewest tables.
        std::optional<TableParseResult> best;
        for (std::size_t i = 1; i < geometries.size(); ++i) {
            TableParseResult other = ParseTables(view, geometries[i]);
            if (other.Ok() && (!best || other.tables.size() < best->tables.size())) {
                best = std::move(other);
                geometry = geometries[i];
            }
        }
        if (!best) {
            platform::ShowMessage(window_.DialogParent(),
                                  {U("未能读入字模：") + WindowText(parsed.failure),
                                   platform::kMbIconStop, U("读入字模"), QString()});
            return;
        }
        parsed = std::move(*best);
    }

    std::vector<std::string> folders;
    for (const QString& folder : window_.LibraryFolderList()) {
        folders.push_back(folder.toStdString());
    }
    ReadTableSource source;
    const LibraryFiles& files = window_.LibraryFileReader();
    if (geometry != kGlyph) {
        std::string library;
        source.set = &SizeCandidates(geometry, library);
        if (library.empty() && !IsHalfWidth(geometry)) {
            source.note = U("未能找到 ") + QString::fromStdString(GeometryText(geometry)) +
                          U(" 点阵的汉字库，只与 95 个 ASCII 字符比较。");
        }
        // The input box's character names the table when the set holds its glyph.
        if (const QString character = window_.InputCharacter(); !character.isEmpty()) {
            const std::uint16_t code =
                OutsideCodePage(character) ? 0 : CandidateCode(FirstCharacterBytes(character));
            for (std::size_t i = 0; code != 0 && i < source.set->Size(); ++i) {
                if (source.set->Glyph(i).code == code) {
                    source.known = source.set->Glyph(i);
                    source.knownText = character;
                    break;
                }
            }
            // A character the set has no glyph of (a Chinese one at a size with no library):
            // its glyph drawn as the window draws it there, in the style of the boxes, so
            // that a table of the input box's glyph reads back in its own layout rather than
            // by the prior alone, which cannot tell a glyph from its mirror.
            if (!source.known) {
                RenderStyle style = window_.SelectedRenderStyle();
                style.wide = style.wide && !IsHalfWidth(geometry);
                GlyphRenderer renderer(geometry.height);
                if (std::optional<DotMatrix> dots = renderer.Draw(character, style, geometry)) {
                    source.known = CandidateGlyph{code, std::move(*dots)};
                    source.knownText = character;
                }
            }
        }
    } else {
        source.set = &candidateSet_.Get(folders, files);
        source.note = LibraryNote(candidateSet_.Library());
    }
    // The character of the input box names the table when some layout comes near its glyph,
    // drawn in the style the window draws it in now.
    if (const QString character = window_.InputCharacter();
        geometry == kGlyph && !character.isEmpty()) {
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
