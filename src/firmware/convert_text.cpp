#include "firmware/convert_text.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <cstddef>
#include <vector>

#include "firmware/glyph_set.h"
#include "platform/drawing_platform.h"

namespace kestrova {

Failure ConvertText(const ConversionRequest& request, char* programName, TableSize& size) {
    const std::vector<const NamedOutput*> outputs = request.Outputs();
    std::vector<char32_t> characters;
    // The text is kept until its glyphs are loaded, for the position of a character that has
    // none.
    QString text;
    TextReading reading;
    {
        std::optional<os::FileIdentity> source;
        if (const Failure f = ReadText(request.text, text, source, kTextLimit, &reading);
            f.Failed()) {
            return f;
        }
        for (const NamedOutput* o : outputs) {
            if (IsSameFile(o->plan, source)) {
                return {kExitFile,
                        o->name + " is the file the text is read from; give another output"};
            }
        }
        if (const Failure f = SplitCharacters(text, characters, reading.dropped + 1); f.Failed()) {
            return f;
        }
    }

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
    const PositionOf positionOf = [&text, &reading](std::size_t index) {
        return CharacterPosition(text, reading.dropped + 1, index);
    };
    if (const Failure f = LoadGlyphs(request.table.glyphs, characters, glyphs, positionOf);
        f.Failed()) {
        return f;
    }
    characters = {};
    text = {};
    // The output, and the keys to the index output when there is one, are created or opened
    // only now that every character has its glyph.
    return WriteTables(glyphs, request.table.writer, request.output.plan,
                       request.indexOutput ? &request.indexOutput->plan : nullptr, &size);
}

}  // namespace kestrova
