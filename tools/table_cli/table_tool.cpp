#include "table_tool.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "build_info.h"
#include "glyph_set.h"
#include "options.h"
#include "output_target.h"
#include "platform/console.h"
#include "read_back.h"
#include "table_writer.h"
#include "text_input.h"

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

// The output stream as a writer's sink.
class StreamSink : public TextSink {
  public:
    explicit StreamSink(OutputStream& stream) : stream_(stream) {}
    void Put(std::string_view text) override { stream_.Write(text); }

  private:
    OutputStream& stream_;
};

// Writes the tables of the glyphs to the output, created or opened only now that every
// character has its glyph.
Failure WriteOutput(const TableOptions& options, const OutputPlan& plan,
                    const GlyphSequence& glyphs) {
    OutputStream stream(plan);
    std::string error;
    if (!stream.Open(error)) {
        return {kExitFile, error};
    }
    StreamSink sink(stream);
    switch (options.format) {
        case OutputFormat::Table:
            WriteTables(glyphs, options.scanMode, options.outputSyntax, sink);
            break;
        case OutputFormat::C:
            WriteCSource(glyphs, options.scanMode, sink);
            break;
        case OutputFormat::Asm:
            WriteAsmSource(glyphs, options.scanMode, sink);
            break;
    }
    if (!stream.Commit(error)) {
        return {kExitFile, error};
    }
    return {};
}

}  // namespace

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

    // Where the tables go, and that it is none of the files the run reads, before reading.
    std::string error;
    const std::optional<OutputPlan> plan = PlanOutput(options.outputFile.value_or("-"), error);
    if (!plan) {
        return Fail({kExitFile, error});
    }
    const std::string outputName =
        options.outputFile ? "the output " + ShownName(*options.outputFile) : "standard output";
    if (options.inputFile && *options.inputFile != "-" &&
        IsSameFile(*plan, os::IdentityOfPath(*options.inputFile))) {
        return Fail({kExitFile, outputName + " is the input file " + ShownName(*options.inputFile) +
                                    "; give another output"});
    }
    qInstallMessageHandler(QuietMessages);
    // Reading tables back instead of converting a text (read_back.h).
    if (options.readBack.Action() != ReadBackAction::kNone) {
        if (const Failure f = RunReadBack(options, *plan, argv[0]); f.Failed()) {
            return Fail(f);
        }
        return kExitOk;
    }

    std::vector<char32_t> characters;
    {
        QString text;
        std::optional<os::FileIdentity> source;
        if (const Failure f = ReadText(options, text, source); f.Failed()) {
            return Fail(f);
        }
        if (IsSameFile(*plan, source)) {
            return Fail({kExitFile,
                         outputName + " is the file the text is read from; give another output"});
        }
        if (const Failure f = SplitCharacters(text, characters); f.Failed()) {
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
#ifdef _WIN32
        // Windows' own platform, which has the system's fonts, drawing them with FreeType as
        // Linux does: the same font file then gives the same dots. It is the only platform
        // the program has; any other would fail to start, with a message box that waits
        // for a click where no console is attached.
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
#else
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
#endif
        guiApp.emplace(appArgc, argv);
    } else {
        coreApp.emplace(appArgc, argv);
    }
    // The window's name, so that the library is looked for in the window's data folders.
    QCoreApplication::setApplicationName(QStringLiteral("kestrova"));
    if (const std::string library = LibraryToRead(options);
        !library.empty() && IsSameFile(*plan, os::IdentityOfPath(library))) {
        return Fail({kExitFile, outputName + " is the glyph library " + ShownName(library) +
                                    " that the run reads; give another output"});
    }

    GlyphSequence glyphs;
    if (const Failure f = LoadGlyphs(options, characters, glyphs); f.Failed()) {
        return Fail(f);
    }
    characters = {};
    if (const Failure f = WriteOutput(options, *plan, glyphs); f.Failed()) {
        return Fail(f);
    }
    return kExitOk;
}

}  // namespace kestrova
