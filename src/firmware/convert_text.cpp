#include "firmware/convert_text.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstddef>
#include <vector>

#include "firmware/glyph_set.h"
#include "platform/drawing_platform.h"

namespace kestrova {

Failure ConvertText(const ConversionRequest& request, char* programName, TableSize& size) {
    const std::vector<const NamedOutput*> outputs = request.Outputs();
    // The text is read, decoded and split as it comes; what is kept is each distinct character
    // once and, for a table in the text's order, every character's index among them. A table
    // keyed by the characters holds each distinct one once and needs no more.
    const bool keyed = request.table.writer.index != IndexKind::None;
    TextCharacters text;
    CharacterReading how;
    how.keepOrder = !keyed;
    how.checkSource = [&outputs](const std::optional<os::FileIdentity>& source) -> Failure {
        for (const NamedOutput* o : outputs) {
            if (IsSameFile(o->plan, source)) {
                return {kExitFile,
                        o->name + " is the file the text is read from; give another output"};
            }
        }
        return {};
    };
    if (const Failure f = ReadCharacters(request.text, how, text); f.Failed()) {
        return f;
    }
    // Each distinct character once, in the order of its first occurrence.
    const std::vector<char32_t>& characters = text.distinct;

    // The canvas is an image: drawing needs a GUI application for its fonts, with no display
    // of its own. Characters that all come from the library need only the core of Qt, which
    // starts without a platform plugin. The application sees none of the arguments, which are
    // the user's text and options.
    int appArgc = 1;
    char* appArgv[] = {programName, nullptr};
    std::optional<QGuiApplication> guiApp;
    std::optional<QCoreApplication> coreApp;
    if (NeedsCanvas(characters, request.table.glyphs)) {
        platform::ChooseDrawingPlatform();
        guiApp.emplace(appArgc, appArgv);
    } else {
        coreApp.emplace(appArgc, appArgv);
    }
    // The window's name, so that the library is looked for in the window's data folders.
    QCoreApplication::setApplicationName(QStringLiteral("kestrova"));
    for (const std::string& library : LibrariesToRead(request.table.glyphs)) {
        for (const NamedOutput* o : outputs) {
            if (IsSameFile(o->plan, os::IdentityOfPath(library))) {
                return {kExitFile, o->name + " is the glyph library " + ShownName(library) +
                                       " that the run reads; give another output"};
            }
        }
    }

    GlyphSequence glyphs;
    const PositionOf positionOf = [&text](std::size_t index) { return text.firstPosition[index]; };
    if (const Failure f = LoadGlyphs(request.table.glyphs, characters, glyphs, positionOf);
        f.Failed()) {
        return f;
    }
    // Each distinct character gave one glyph, of the same index.
    if (!keyed) {
        glyphs.order = std::move(text.order);
    }
    text = {};
    // The output, and the keys to the index output when there is one, are created or opened
    // only now that every character has its glyph.
    return WriteTables(glyphs, request.table.writer, request.output.plan,
                       request.indexOutput ? &request.indexOutput->plan : nullptr, &size);
}

}  // namespace kestrova
