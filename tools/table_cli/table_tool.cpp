#include "table_tool.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "build_info.h"
#include "platform/console.h"
#include "platform/drawing_platform.h"
#include "platform/output_target.h"

namespace kestrova {
namespace {

// Qt's own diagnostics (a missing runtime folder, font fallbacks) are no business of the
// user's; only a fatal one goes through, as Qt aborts after it.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "kestrova-table: %s\n", message.toLocal8Bit().constData());
    }
}

int Fail(const Failure& failure) {
    std::fprintf(stderr, "kestrova-table: %s\n", failure.message.c_str());
    return failure.exitCode;
}

}  // namespace

TextSource TextSourceOf(const TableOptions& options) {
    return {options.inputFile, options.texts, options.inputEncoding};
}

GlyphRequest GlyphRequestOf(const TableOptions& options) {
    return {options.bold,      options.italic, options.underline,
            options.strikeOut, options.wide,   options.libraryFolders};
}

TableRequest TableRequestOf(const TableOptions& options) {
    TableRequest request;
    request.glyphs = GlyphRequestOf(options);
    request.writer.format = options.format;
    request.writer.index = options.index;
    request.writer.art = options.art;
    request.writer.layout = options.Layout();
    request.writer.syntax = options.outputSyntax;
    return request;
}

ReadBackRequest ReadBackRequestOf(const TableOptions& options) {
    const ReadBackOptions& readBack = options.readBack;
    ReadBackRequest request;
    // --decode rewrites the tables when a --format is given, and shows their pictures without.
    const bool rewrite = std::find(readBack.others.begin(), readBack.others.end(), "--format") !=
                         readBack.others.end();
    request.kind = readBack.Action() == ReadBackAction::kIdentify
                       ? ReadBackKind::kIdentify
                       : (rewrite ? ReadBackKind::kRewrite : ReadBackKind::kPictures);
    request.text = TextSourceOf(options);
    request.character = readBack.character;
    request.record = readBack.record;
    request.from = readBack.from;
    request.table = TableRequestOf(options);
    if (options.outputFile) {
        request.outputName = "the output " + ShownName(*options.outputFile);
    }
    return request;
}

int RunTableTool(int argc, char* argv[]) {
    platform::UseBinaryStandardStreams();
    const std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
    const ParsedOptions parsed = ParseOptions(args);
    if (!parsed.error.empty()) {
        return Fail({kExitUsage, parsed.error + " (see kestrova-table --help)"});
    }
    const TableOptions& options = parsed.options;
    if (options.help) {
        std::fputs(HelpText().c_str(), stdout);
        return kExitOk;
    }
    if (options.version) {
        std::printf("kestrova-table %s\n", kVersion);
        return kExitOk;
    }
    if (options.listPresets) {
        std::fputs(PresetListText().c_str(), stdout);
        return kExitOk;
    }

    // Where the tables go, and that it is none of the files the run reads, before reading.
    std::string error;
    const std::optional<OutputPlan> plan = PlanOutput(options.outputFile.value_or("-"), error);
    if (!plan) {
        return Fail({kExitFile, error});
    }
    std::optional<OutputPlan> indexPlan;
    if (options.indexOutputFile) {
        indexPlan = PlanOutput(*options.indexOutputFile, error);
        if (!indexPlan) {
            return Fail({kExitFile, error});
        }
        if (IsSameTarget(*plan, *indexPlan)) {
            return Fail({kExitUsage, "the index output " + ShownName(*options.indexOutputFile) +
                                         " is the same as the output; give two files"});
        }
    }
    // Every output against every file the run reads.
    struct Written {
        const OutputPlan* plan;
        std::string name;
    };
    std::vector<Written> outputs{{&*plan, options.outputFile
                                              ? "the output " + ShownName(*options.outputFile)
                                              : std::string("standard output")}};
    if (indexPlan) {
        outputs.push_back({&*indexPlan, "the index output " + ShownName(*options.indexOutputFile)});
    }
    if (options.inputFile && *options.inputFile != "-") {
        for (const Written& w : outputs) {
            if (IsSameFile(*w.plan, os::IdentityOfPath(*options.inputFile))) {
                return Fail({kExitFile, w.name + " is the input file " +
                                            ShownName(*options.inputFile) +
                                            "; give another output"});
            }
        }
    }
    qInstallMessageHandler(QuietMessages);
    // Reading tables back instead of converting a text (read_back.h).
    if (options.readBack.Action() != ReadBackAction::kNone) {
        if (const Failure f = RunReadBack(ReadBackRequestOf(options), *plan, argv[0]); f.Failed()) {
            return Fail(f);
        }
        return kExitOk;
    }

    std::vector<char32_t> characters;
    // The text is kept until its glyphs are loaded, for the position of a character that has
    // none.
    QString text;
    TextReading reading;
    {
        std::optional<os::FileIdentity> source;
        if (const Failure f = ReadText(TextSourceOf(options), text, source, kTextLimit, &reading);
            f.Failed()) {
            return Fail(f);
        }
        for (const Written& w : outputs) {
            if (IsSameFile(*w.plan, source)) {
                return Fail({kExitFile,
                             w.name + " is the file the text is read from; give another output"});
            }
        }
        if (const Failure f = SplitCharacters(text, characters, reading.dropped + 1); f.Failed()) {
            return Fail(f);
        }
    }

    // The canvas is an image: drawing needs a GUI application for its fonts, with no display
    // of its own. Characters that all come from the library need only the core of Qt, which
    // starts without a platform plugin. The application sees none of the arguments, which are
    // the user's text and options.
    int appArgc = 1;
    std::optional<QGuiApplication> guiApp;
    std::optional<QCoreApplication> coreApp;
    if (NeedsCanvas(characters)) {
        platform::ChooseDrawingPlatform();
        guiApp.emplace(appArgc, argv);
    } else {
        coreApp.emplace(appArgc, argv);
    }
    // The window's name, so that the library is looked for in the window's data folders.
    QCoreApplication::setApplicationName(QStringLiteral("kestrova"));
    const TableRequest request = TableRequestOf(options);
    if (const std::string library = LibraryToRead(request.glyphs); !library.empty()) {
        for (const Written& w : outputs) {
            if (IsSameFile(*w.plan, os::IdentityOfPath(library))) {
                return Fail({kExitFile, w.name + " is the glyph library " + ShownName(library) +
                                            " that the run reads; give another output"});
            }
        }
    }

    GlyphSequence glyphs;
    const PositionOf positionOf = [&text, &reading](std::size_t index) {
        return CharacterPosition(text, reading.dropped + 1, index);
    };
    if (const Failure f = LoadGlyphs(request.glyphs, characters, glyphs, positionOf); f.Failed()) {
        return Fail(f);
    }
    characters = {};
    text = {};
    // The output, and the keys to the index output when there is one, are created or opened
    // only now that every character has its glyph.
    TableSize size;
    if (const Failure f =
            WriteTables(glyphs, request.writer, *plan, indexPlan ? &*indexPlan : nullptr, &size);
        f.Failed()) {
        return Fail(f);
    }
    if (const std::string warning = SizeWarning(size, request.writer); !warning.empty()) {
        std::fprintf(stderr, "kestrova-table: %s\n", warning.c_str());
    }
    return kExitOk;
}

}  // namespace kestrova
