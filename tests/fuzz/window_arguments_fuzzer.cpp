// The window's command line (--library, --size, --preset) on arbitrary arguments, separated by
// NUL bytes in the input; the program's name comes first.
//
// What must hold:
// - nothing crashes;
// - a refused command line says why in one line that starts with "kestrova: ";
// - an accepted one has a size of 0 (none) or one the window edits, a preset that is one of
//   the presets or none, and a library only when --library was given; reading the same
//   arguments again gives the same.

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "window/window_arguments.h"
#include "window/window_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    QStringList arguments = {QStringLiteral("kestrova")};
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QByteArray& argument : bytes.split('\0')) {
        arguments << QString::fromUtf8(argument);
    }
    WindowArguments parsed;
    QString error;
    const bool ok = ParseWindowArguments(arguments, parsed, error);
    if (!ok) {
        FUZZ_CHECK(error.startsWith(QStringLiteral("kestrova: ")));
        FUZZ_CHECK(!error.contains(QLatin1Char('\n')));
        return 0;
    }
    FUZZ_CHECK(parsed.size == 0 || std::find(kWindowGlyphSizes.begin(), kWindowGlyphSizes.end(),
                                             parsed.size) != kWindowGlyphSizes.end());
    if (parsed.preset != nullptr) {
        const auto presets = DisplayPresets();
        FUZZ_CHECK(parsed.preset >= presets.data() &&
                   parsed.preset < presets.data() + presets.size());
    }
    FUZZ_CHECK(parsed.library.isEmpty() ||
               std::any_of(arguments.begin(), arguments.end(), [](const QString& a) {
                   return a.startsWith(QStringLiteral("--library"));
               }));
    WindowArguments again;
    QString againError;
    FUZZ_CHECK(ParseWindowArguments(arguments, again, againError));
    FUZZ_CHECK(again.size == parsed.size && again.preset == parsed.preset &&
               again.library == parsed.library && again.help == parsed.help);
    return 0;
}
