// kestrova-table: the glyph tables of whole strings, from the command line, on the same code
// as the window.

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "glyph/char_code.h"
#include "glyph/glyph_library.h"
#include "library_read_once.h"
#include "options.h"
#include "platform/console.h"
#include "platform/desktop.h"
#include "render/glyph_renderer.h"
#include "table_writer.h"

#ifndef KESTROVA_VERSION
#define KESTROVA_VERSION "0"
#endif

namespace kestrova {
namespace {

// A reason to stop, with the exit code it gives.
struct Failure {
    int exitCode = kExitOk;
    std::string message;
};

// Qt's own diagnostics (a missing runtime folder, font fallbacks) are no business of the
// user's; only a fatal one goes through, as Qt aborts after it.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "kestrova-table: %s\n", message.toLocal8Bit().constData());
    }
}

bool DecodeUtf8(const QByteArray& bytes, QString& text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

bool ReadAll(std::FILE* stream, QByteArray& bytes) {
    std::vector<char> buffer(65536);
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), stream)) > 0) {
        bytes.append(buffer.data(), static_cast<qsizetype>(n));
    }
    return std::ferror(stream) == 0;
}

// The text to convert, from the arguments, a file or standard input.
Failure ReadText(const TableOptions& options, QString& text) {
    QByteArray bytes;
    bool fromFile = true;
    std::string source = "standard input";
    if (!options.inputFile && !options.texts.empty()) {
        for (const std::string& t : options.texts) {
            bytes.append(t.data(), static_cast<qsizetype>(t.size()));
        }
        fromFile = false;
        source = "TEXT";
    } else if (!options.inputFile || *options.inputFile == "-") {
        if (!ReadAll(stdin, bytes)) {
            return {kExitFile, "cannot read standard input"};
        }
    } else {
        source = *options.inputFile;
        QFile file(QString::fromStdString(*options.inputFile));
        if (!file.open(QIODevice::ReadOnly)) {
            return {kExitFile,
                    "cannot read " + *options.inputFile + ": " + file.errorString().toStdString()};
        }
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            return {kExitFile,
                    "cannot read " + *options.inputFile + ": " + file.errorString().toStdString()};
        }
    }
    if (fromFile && bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    if (!DecodeUtf8(bytes, text)) {
        return {kExitNoGlyph, "the text of " + source + " is not UTF-8"};
    }
    return {};
}

// The characters to convert, one code point each; line breaks are dropped.
Failure SplitCharacters(const QString& text, std::vector<QString>& characters) {
    int position = 0;
    for (qsizetype i = 0; i < text.size();) {
        const QString ch = FirstCharacter(text.mid(i, 2));
        i += ch.size();
        ++position;
        const char32_t code = ch.toUcs4().value(0);
        if (code == U'\r' || code == U'\n') {
            continue;
        }
        if (QChar::category(code) == QChar::Other_Control) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
            return {kExitNoGlyph, "character " + std::to_string(position) + " (" + hex +
                                      ") has no glyph source: a control character is not drawn"};
        }
        characters.push_back(ch);
    }
    if (characters.empty()) {
        return {kExitUsage, "no characters to convert"};
    }
    return {};
}

std::string Describe(const GlyphEntry& entry) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X",
                  static_cast<unsigned>(entry.character.toUcs4().value(0)));
    return entry.character.toStdString() + " (" + code + ", " + CodeNote(entry) + ")";
}

// The style the window's input box would give the character, with the options on top.
RenderStyle StyleFor(const TableOptions& options, const std::string& cp936) {
    const bool singleByte = CharCode(cp936) > 0;
    RenderStyle style;
    style.wide = options.wide.value_or(singleByte);
    style.bold = options.bold.value_or(singleByte);
    style.italic = options.italic.value_or(false);
    style.underline = options.underline.value_or(false);
    style.strikeOut = options.strikeOut.value_or(false);
    return style;
}

// Each character with its code page 936 bytes; the dots are still to be loaded.
std::vector<GlyphEntry> Entries(const std::vector<QString>& characters) {
    std::vector<GlyphEntry> entries;
    entries.reserve(characters.size());
    for (const QString& ch : characters) {
        entries.push_back(GlyphEntry{ch, FirstCharacterBytes(ch), DotMatrix()});
    }
    return entries;
}

// Whether a character is drawn on the canvas, which only a widget application can give.
bool NeedsCanvas(const std::vector<GlyphEntry>& entries) {
    return std::any_of(entries.begin(), entries.end(),
                       [](const GlyphEntry& entry) { return !FromLibrary(entry.cp936); });
}

Failure LoadGlyphs(const TableOptions& options, std::vector<GlyphEntry>& glyphs) {
    std::vector<std::string> folders = options.libraryFolders;
    if (folders.empty()) {
        for (const QString& folder : platform::LibraryFolders()) {
            folders.push_back(folder.toStdString());
        }
    }
    const LibraryReadOnce library;
    std::optional<GlyphRenderer> renderer;
    for (GlyphEntry& entry : glyphs) {
        const QString& ch = entry.character;
        LibraryOutcome outcome;
        if (FromLibrary(entry.cp936)) {
            // The window draws such a character too, for the user to see; here no one would.
            outcome = LoadLibraryGlyph(entry.cp936, folders, entry.dots, library);
        } else {
            if (!renderer) {
                renderer.emplace();
            }
            if (!renderer->SetStyle(StyleFor(options, entry.cp936))) {
                return {kExitNoGlyph, "cannot make the rendering font for " + Describe(entry)};
            }
            LoadGlyph(
                renderer->Canvas(), ch,
                [&](const std::string& bytes) {
                    outcome = LoadLibraryGlyph(bytes, folders, entry.dots, library);
                    return outcome.status;
                },
                entry.dots);
        }
        if (outcome.status == LibraryStatus::NotFound) {
            std::string paths;
            for (const std::string& path : outcome.searched) {
                paths += (paths.empty() ? "" : ", ") + path;
            }
            return {kExitNoGlyph, Describe(entry) +
                                      " has no glyph source: the glyph library was not found at " +
                                      paths};
        }
        if (outcome.status == LibraryStatus::ReadFailed) {
            return {kExitNoGlyph, Describe(entry) + " has no glyph source: cannot read " +
                                      outcome.path + ": " + outcome.errorDescription + " (error " +
                                      std::to_string(outcome.errorNumber) + ")"};
        }
    }
    return {};
}

Failure WriteOutput(const TableOptions& options, const std::string& text) {
    if (!options.outputFile) {
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
            std::fflush(stdout) != 0) {
            return {kExitFile, "cannot write standard output"};
        }
        return {};
    }
    // A temporary file beside the target, renamed over it once complete.
    QSaveFile file(QString::fromStdString(*options.outputFile));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        return {kExitFile, "cannot write " + *options.outputFile + ": " + reason};
    }
    return {};
}

int Fail(const Failure& failure) {
    std::fprintf(stderr, "kestrova-table: %s\n", failure.message.c_str());
    return failure.exitCode;
}

int Run(int argc, char* argv[]) {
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
        std::puts("kestrova-table " KESTROVA_VERSION);
        return kExitOk;
    }

    qInstallMessageHandler(QuietMessages);
    QString text;
    std::vector<QString> characters;
    if (const Failure f = ReadText(options, text); f.exitCode != kExitOk) {
        return Fail(f);
    }
    if (const Failure f = SplitCharacters(text, characters); f.exitCode != kExitOk) {
        return Fail(f);
    }
    std::vector<GlyphEntry> glyphs = Entries(characters);

    // The canvas is a widget: drawing needs a widget application, with no display of its
    // own. Characters that all come from the library need only the core of Qt, which starts
    // without a platform plugin. The application sees none of the arguments, which are the
    // user's text and options.
    int appArgc = 1;
    std::optional<QApplication> widgetApp;
    std::optional<QCoreApplication> coreApp;
    if (NeedsCanvas(glyphs)) {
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
        widgetApp.emplace(appArgc, argv);
    } else {
        coreApp.emplace(appArgc, argv);
    }
    // The window's name, so that the library is looked for in the window's data folders.
    QCoreApplication::setApplicationName(QStringLiteral("kestrova"));

    if (const Failure f = LoadGlyphs(options, glyphs); f.exitCode != kExitOk) {
        return Fail(f);
    }
    std::string out;
    switch (options.format) {
        case OutputFormat::Table:
            out = WriteTables(glyphs, options.scanMode, options.outputSyntax);
            break;
        case OutputFormat::C:
            out = WriteCSource(glyphs, options.scanMode);
            break;
        case OutputFormat::Asm:
            out = WriteAsmSource(glyphs, options.scanMode);
            break;
    }
    if (const Failure f = WriteOutput(options, out); f.exitCode != kExitOk) {
        return Fail(f);
    }
    return kExitOk;
}

}  // namespace
}  // namespace kestrova

int main(int argc, char* argv[]) {
    return kestrova::Run(argc, argv);
}
