#include "table_tool.h"

#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "build_info.h"
#include "platform/console.h"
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

// How the messages name the output.
std::string OutputName(const TableOptions& options) {
    return options.outputFile ? "the output " + ShownName(*options.outputFile)
                              : std::string("standard output");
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
    return {options.bold,        options.italic, options.underline,
            options.strikeOut,   options.wide,   options.libraryFolders,
            options.libraryForm, options.size,   options.halfWidth,
            options.draw};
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
    request.geometry = readBack.Geometry();
    request.table = TableRequestOf(options);
    request.outputName = OutputName(options);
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
    ConversionRequest request;
    request.output = {*plan, OutputName(options)};
    if (indexPlan) {
        request.indexOutput =
            NamedOutput{*indexPlan, "the index output " + ShownName(*options.indexOutputFile)};
    }
    if (options.inputFile && *options.inputFile != "-") {
        for (const NamedOutput* o : request.Outputs()) {
            if (IsSameFile(o->plan, os::IdentityOfPath(*options.inputFile))) {
                return Fail({kExitFile, o->name + " is the input file " +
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

    request.text = TextSourceOf(options);
    request.table = TableRequestOf(options);
    TableSize size;
    if (const Failure f = ConvertText(request, argv[0], size); f.Failed()) {
        return Fail(f);
    }
    if (const std::string warning = SizeWarning(size, request.table.writer); !warning.empty()) {
        std::fprintf(stderr, "kestrova-table: %s\n", warning.c_str());
    }
    return kExitOk;
}

}  // namespace kestrova
