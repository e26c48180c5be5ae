// kestrova-table over every GB2312 character to C51 text: the tool's own steps in this
// process, and the built tool as a process of its own.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <string>
#include <vector>

#include "bench_support.h"
#include "glyph/glyph_library.h"
#include "library_read_once.h"
#include "platform/code_page.h"
#include "render/glyph_renderer.h"
#include "table/table_generator.h"
#include "table_writer.h"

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

// The tool's steps for a text of GB2312 characters in this process: each character's dots
// read from the library, which is read once for the run, then all tables written at once.
// (A character that is not in GB2312 would be drawn and sampled; this text has none.)
void BM_TableToolInProcess(benchmark::State& state) {
    const QString text = Gb2312Text();
    const std::vector<std::string> folders = {LibraryFolder().toStdString()};
    std::size_t size = 0;
    for (auto _ : state) {
        const LibraryReadOnce library;
        std::vector<GlyphEntry> glyphs;
        glyphs.reserve(static_cast<std::size_t>(text.size()));
        for (const QChar ch : text) {
            GlyphEntry entry{QString(ch), FirstCharacterBytes(QString(ch)), DotMatrix()};
            if (!FromLibrary(entry.cp936) ||
                LoadLibraryGlyph(entry.cp936, folders, entry.dots, library).status !=
                    LibraryStatus::Loaded) {
                state.SkipWithError("a GB2312 character did not come from the library");
                return;
            }
            glyphs.push_back(std::move(entry));
        }
        const std::string out = WriteTables(glyphs, kModeABCD, kSyntaxC51);
        size = out.size();
        benchmark::DoNotOptimize(out);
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
    const std::string library = LibraryFolder().toStdString();
    {
        QFile file(QString::fromStdString(input));
        if (!file.open(QIODevice::WriteOnly) || file.write(Gb2312Text().toUtf8()) < 0) {
            state.SkipWithError("cannot write the text file");
            return;
        }
    }
    const std::vector<std::string> words = {KESTROVA_TABLE_PROGRAM,
                                            "--syntax",
                                            "c51",
                                            "--library",
                                            library,
                                            "--input",
                                            input,
                                            "--output",
                                            output};
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0) {
            std::vector<char*> args;
            for (const std::string& w : words) {
                args.push_back(const_cast<char*>(w.c_str()));
            }
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("kestrova-table failed");
            return;
        }
    }
    state.counters["output_bytes"] =
        static_cast<double>(QFile(QString::fromStdString(output)).size());
}
BENCHMARK(BM_TableToolProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kestrova::bench
