// kestrova-table: every GB2312 character to C51 text, the tool's own steps in this process
// and the built tool as a process of its own; and long mixed texts through the built tool,
// with its peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "firmware/glyph_set.h"
#include "firmware/table_writer.h"
#include "mixed_text.h"
#include "platform/code_page.h"
#include "table/table_generator.h"

namespace kestrova::bench {
namespace {

// The 7,445 characters as text, one code point each.
QString Gb2312Text() {
    QString text;
    for (const DoubleByte& c : Gb2312Characters()) {
        const char bytes[2] = {static_cast<char>(c.lead), static_cast<char>(c.trail)};
        text += platform::FromCp936(QByteArray(bytes, 2));
    }
    return text;
}

// Runs the program to its end; false when it could not start or did not exit 0. `peak`
// receives its largest resident size in bytes.
// `errorFile`, when given, receives its standard error.
bool RunProgram(const std::vector<std::string>& words, long& peak,
                const std::string& errorFile = {}) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!errorFile.empty()) {
            const int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 2) < 0) {
                _exit(126);
            }
            close(fd);
        }
        std::vector<char*> args;
        for (const std::string& w : words) {
            args.push_back(const_cast<char*>(w.c_str()));
        }
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return false;
    }
    peak = usage.ru_maxrss * 1024;
    return true;
}

bool WriteFile(const std::string& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The tool's steps for a text of GB2312 characters in this process: each character's dots
// read from the library, which is read once for the run, then all tables written.
// (A character that is not in GB2312 would be drawn and sampled; this text has none.)
void BM_TableToolInProcess(benchmark::State& state) {
    const QString text = Gb2312Text();
    std::vector<char32_t> characters;
    for (const char32_t code : text.toUcs4()) {
        characters.push_back(code);
    }
    GlyphRequest options;
    options.libraryFolders = {LibraryFolder().toStdString()};
    std::size_t size = 0;
    for (auto _ : state) {
        GlyphSequence glyphs;
        if (NeedsCanvas(characters) || LoadGlyphs(options, characters, glyphs).Failed() ||
            glyphs.distinct.size() != characters.size()) {
            state.SkipWithError("a GB2312 character did not come from the library");
            return;
        }
        StringSink sink;
        WriterOptions writer;
        writer.syntax = OutputSyntax::kC51;
        std::string error;
        WriteGlyphTables(glyphs, writer, sink, nullptr, error);
        size = sink.Text().size();
        benchmark::DoNotOptimize(sink.Text().data());
    }
    state.counters["characters"] = static_cast<double>(text.size());
    state.counters["output_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_TableToolInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// The built kestrova-table, started on a file of the 7,445 characters, writing a file.
void BM_TableToolProcess(benchmark::State& state) {
    const QDir folder(LibraryFolder());
    const std::string input = folder.filePath(QStringLiteral("gb2312.txt")).toStdString();
    const std::string output = folder.filePath(QStringLiteral("gb2312.c51")).toStdString();
    if (!WriteFile(input, Gb2312Text().toUtf8())) {
        state.SkipWithError("cannot write the text file");
        return;
    }
    const std::vector<std::string> words = {KESTROVA_TABLE_PROGRAM,
                                            "--syntax",
                                            "c51",
                                            "--library",
                                            LibraryFolder().toStdString(),
                                            "--input",
                                            input,
                                            "--output",
                                            output};
    long peak = 0;
    for (auto _ : state) {
        if (!RunProgram(words, peak)) {
            state.SkipWithError("kestrova-table failed");
            return;
        }
    }
    state.counters["output_bytes"] =
        static_cast<double>(QFile(QString::fromStdString(output)).size());
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}
BENCHMARK(BM_TableToolProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// The firmware table of every GB2312 character in this process: the tool's steps for
// --format c --index gb2312 --art, from the library read once to the C text with a picture
// of each glyph.
void BM_KeyedTableInProcess(benchmark::State& state) {
    const QString text = Gb2312Text();
    std::vector<char32_t> characters;
    for (const char32_t code : text.toUcs4()) {
        characters.push_back(code);
    }
    GlyphRequest options;
    options.libraryFolders = {LibraryFolder().toStdString()};
    WriterOptions writer;
    writer.format = OutputFormat::C;
    writer.index = IndexKind::Gb2312;
    writer.art = true;
    std::size_t size = 0;
    for (auto _ : state) {
        GlyphSequence glyphs;
        if (NeedsCanvas(characters) || LoadGlyphs(options, characters, glyphs).Failed()) {
            state.SkipWithError("a GB2312 character did not come from the library");
            return;
        }
        StringSink sink;
        std::string error;
        if (!WriteGlyphTables(glyphs, writer, sink, nullptr, error) ||
            sink.Text().find("#define KESTROVA_GLYPH_COUNT 7445u\n") == std::string::npos) {
            state.SkipWithError("the table does not hold 7,445 records");
            return;
        }
        size = sink.Text().size();
        benchmark::DoNotOptimize(sink.Text().data());
    }
    state.counters["output_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_KeyedTableInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same as the built kestrova-table, a process of its own, from a file to a file; the
// table is larger than an 8051's code space, which the tool says on standard error.
void BM_KeyedTableProcess(benchmark::State& state) {
    const QDir folder(LibraryFolder());
    const std::string input = folder.filePath(QStringLiteral("gb2312-keyed.txt")).toStdString();
    const std::string output = folder.filePath(QStringLiteral("gb2312-keyed.c")).toStdString();
    const std::string errors = folder.filePath(QStringLiteral("gb2312-keyed.err")).toStdString();
    if (!WriteFile(input, Gb2312Text().toUtf8())) {
        state.SkipWithError("cannot write the text file");
        return;
    }
    const std::vector<std::string> words = {KESTROVA_TABLE_PROGRAM,
                                            "--format",
                                            "c",
                                            "--index",
                                            "gb2312",
                                            "--art",
                                            "--library",
                                            LibraryFolder().toStdString(),
                                            "--input",
                                            input,
                                            "--output",
                                            output};
    long peak = 0;
    for (auto _ : state) {
        if (!RunProgram(words, peak, errors)) {
            state.SkipWithError("kestrova-table failed");
            return;
        }
    }
    QFile err(QString::fromStdString(errors));
    if (!err.open(QIODevice::ReadOnly) || !err.readAll().contains("warning: the table takes")) {
        state.SkipWithError("no warning that the table is larger than 64 KiB");
        return;
    }
    state.counters["output_bytes"] =
        static_cast<double>(QFile(QString::fromStdString(output)).size());
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}
BENCHMARK(BM_KeyedTableProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// The built kestrova-table on the file `input` holding `text`, with `options` before the
// input and output, to a file; one run per iteration. Its peak resident memory is the
// counter peak_MB. The text is let go before the runs: a child's peak counts what it shared
// with this process between fork and exec, which a 64 MiB text would dominate.
void RunOnText(benchmark::State& state, QByteArray text, const QString& inputName,
               const std::vector<std::string>& options) {
    const QDir folder(LibraryFolder());
    const std::string input = folder.filePath(inputName).toStdString();
    const std::string output = folder.filePath(inputName + QStringLiteral(".out")).toStdString();
    if (!WriteFile(input, text)) {
        state.SkipWithError("cannot write the text file");
        return;
    }
    const qsizetype textBytes = text.size();
    text = QByteArray();
    std::vector<std::string> words = {KESTROVA_TABLE_PROGRAM, "--library",
                                      LibraryFolder().toStdString()};
    words.insert(words.end(), options.begin(), options.end());
    words.insert(words.end(), {"--input", input, "--output", output});
    long peak = 0;
    for (auto _ : state) {
        if (!RunProgram(words, peak)) {
            state.SkipWithError("kestrova-table failed");
            return;
        }
    }
    const qint64 written = QFile(QString::fromStdString(output)).size();
    QFile::remove(QString::fromStdString(output));
    QFile::remove(QString::fromStdString(input));
    state.counters["input_MB"] = static_cast<double>(textBytes) / 1e6;
    state.counters["output_MB"] = static_cast<double>(written) / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}

// The built kestrova-table on a mixed text of the argument's KiB, in the default table format.
void BM_TableToolLargeText(benchmark::State& state) {
    RunOnText(state, MixedText(static_cast<std::size_t>(state.range(0)) * 1024),
              QStringLiteral("mixed.txt"), {});
}
// 64 KiB is the sample that the smoke run takes; 1 MiB and 10 MiB are the sizes with targets,
// 64 MiB the yardstick of the binary format's memory.
BENCHMARK(BM_TableToolLargeText)
    ->Arg(64)
    ->Arg(1024)
    ->Arg(10240)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);

// The same texts as --format bin: 32 bytes per character, streamed into the file as the
// text's tables are.
void BM_BinToolLargeText(benchmark::State& state) {
    RunOnText(state, MixedText(static_cast<std::size_t>(state.range(0)) * 1024),
              QStringLiteral("mixed-bin.txt"), {"--format", "bin"});
}
BENCHMARK(BM_BinToolLargeText)
    ->Arg(64)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);

// The same texts as a C table keyed by GB2312, which holds each distinct character once: the
// text's reading, decoding and splitting, and the distinct characters' glyphs, with next to
// no output.
void BM_KeyedToolLargeText(benchmark::State& state) {
    RunOnText(state, MixedText(static_cast<std::size_t>(state.range(0)) * 1024),
              QStringLiteral("mixed-keyed.txt"), {"--format", "c", "--index", "gb2312"});
}
BENCHMARK(BM_KeyedToolLargeText)
    ->Arg(64)
    ->Arg(10240)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);

// Table text as the tool writes it (ASM, "AB CD") for a mixed text, cut after its last whole
// table within `bytes`.
QByteArray TableText(std::size_t bytes) {
    const QDir folder(LibraryFolder());
    const std::string input = folder.filePath(QStringLiteral("tables-source.txt")).toStdString();
    const std::string output = folder.filePath(QStringLiteral("tables.txt")).toStdString();
    // A character gives about 160 bytes of table; a little more text than needed, then cut.
    long peak = 0;
    if (!WriteFile(input, MixedText(bytes / 40 + 1024)) ||
        !RunProgram({KESTROVA_TABLE_PROGRAM, "--library", LibraryFolder().toStdString(), "--input",
                     input, "--output", output},
                    peak)) {
        return {};
    }
    QFile file(QString::fromStdString(output));
    QByteArray tables = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    QFile::remove(QString::fromStdString(input));
    QFile::remove(QString::fromStdString(output));
    const qsizetype cut = tables.lastIndexOf("\r\n\r\n", static_cast<qsizetype>(bytes) - 2);
    if (static_cast<std::size_t>(tables.size()) < bytes || cut < 0) {
        return {};
    }
    tables.truncate(cut);
    return tables + "\r\n";
}

// The built kestrova-table --identify on the argument's KiB of table text (8 MiB is the most
// it reads): every table ranked against the whole candidate set, each report written as it is
// made.
void BM_IdentifyLargeText(benchmark::State& state) {
    QByteArray text = TableText(static_cast<std::size_t>(state.range(0)) * 1024);
    if (text.isEmpty()) {
        state.SkipWithError("cannot make the table text");
        return;
    }
    RunOnText(state, std::move(text), QStringLiteral("identify.txt"), {"--identify"});
    state.counters["tables"] = static_cast<double>(text.count("DB "));
}
BENCHMARK(BM_IdentifyLargeText)
    ->Arg(64)
    ->Arg(8192)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace
}  // namespace kestrova::bench
