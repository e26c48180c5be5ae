#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "bench_support.h"
#include "mixed_text.h"

namespace {

// kestrova-bench --mixed-text KIB FILE: writes the long-text cases' mixed text of KIB KiB
// into FILE and exits, so that programs outside this one (bench/peers/compare.py) convert the
// very same text.
int WriteMixedText(const char* kib, const char* path) {
    std::size_t size = 0;
    try {
        std::size_t used = 0;
        size = std::stoul(kib, &used);
        if (kib[used] != '\0' || size == 0) {
            size = 0;
        }
    } catch (const std::exception&) {
        size = 0;
    }
    if (size == 0) {
        std::fprintf(stderr, "kestrova-bench: --mixed-text takes a size in KiB, such as 64\n");
        return 2;
    }
    const QByteArray text = kestrova::bench::MixedText(size * 1024);
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush()) {
        std::fprintf(stderr, "kestrova-bench: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc >= 2 && std::strcmp(argv[1], "--mixed-text") == 0) {
        if (argc != 4) {
            std::fprintf(stderr, "kestrova-bench: usage: kestrova-bench --mixed-text KIB FILE\n");
            return 2;
        }
        return WriteMixedText(argv[2], argv[3]);
    }
    // Offscreen unless told otherwise, like the tests: the figures must not depend on a desktop.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova-bench"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    QTemporaryDir folder;
    if (!folder.isValid() || !kestrova::bench::WriteFullLibrary(folder.path())) {
        std::fprintf(stderr, "kestrova-bench: cannot write the glyph library\n");
        return 1;
    }
    kestrova::bench::SetLibraryFolder(folder.path());
    kestrova::bench::CountMessages();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
