#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"

int main(int argc, char* argv[]) {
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
