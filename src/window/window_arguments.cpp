#include "window/window_arguments.h"

#include <algorithm>

#include "window/form1.h"
#include "window/texts.h"

namespace kestrova {

namespace {

QString PresetNames() {
    QStringList names;
    for (const DisplayPreset& preset : DisplayPresets()) {
        names << QString::fromUtf8(preset.shortName);
    }
    return names.join(QStringLiteral(", "));
}

QString SizeNames() {
    QStringList names;
    for (const int size : kWindowGlyphSizes) {
        names << QString::number(size);
    }
    return names.join(QStringLiteral(", "));
}

// An argument as a message shows it: on one line, each control character (a line break, a
// tab) written as \xNN.
QString Shown(const QString& argument) {
    QString shown;
    for (const QChar c : argument) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace

QString WindowHelpText() {
    return QStringLiteral(
               "Usage: kestrova [--library FILE] [--size N] [--preset NAME]\n"
               "Opens the Kestrova window.\n\n"
               "  --library FILE  open a glyph library file (HZK12, HZK16, HZK24 in each of its\n"
               "                  forms, HZK32, ASC12 to ASC32) and edit glyphs of its size\n"
               "  --size N        edit glyphs of N x N dots: ") +
           SizeNames() +
           QStringLiteral(
               "\n"
               "  --preset NAME   take the layout of a display preset: ") +
           PresetNames() +
           QStringLiteral(
               "\n"
               "  --help          show this text\n"
               "  --version       show the version\n");
}

bool ParseWindowArguments(const QStringList& arguments, WindowArguments& parsed, QString& error) {
    parsed = {};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString option = arguments[i];
        QString value;
        bool inlineValue = false;
        if (const qsizetype eq = option.indexOf(QLatin1Char('='));
            option.startsWith(U("--")) && eq > 0) {
            value = option.mid(eq + 1);
            option = option.left(eq);
            inlineValue = true;
        }
        if (option == U("--help")) {
            parsed.help = true;
            continue;
        }
        if (option == U("--version")) {
            parsed.version = true;
            continue;
        }
        if (option != U("--library") && option != U("--size") && option != U("--preset")) {
            error =
                U("kestrova: unknown option ") + Shown(arguments[i]) + U("; see kestrova --help");
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= arguments.size()) {
                error = U("kestrova: ") + option + U(" needs a value; see kestrova --help");
                return false;
            }
            value = arguments[++i];
        }
        if (option == U("--library")) {
            parsed.library = value;
        } else if (option == U("--size")) {
            bool ok = false;
            const int size = value.toInt(&ok);
            if (!ok || std::find(kWindowGlyphSizes.begin(), kWindowGlyphSizes.end(), size) ==
                           kWindowGlyphSizes.end()) {
                error = U("kestrova: --size ") + Shown(value) + U(": the window edits glyphs of ") +
                        SizeNames() + U(" dots");
                return false;
            }
            parsed.size = size;
        } else {
            const QByteArray name = value.toUtf8();
            parsed.preset = FindPreset(
                std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
            if (parsed.preset == nullptr) {
                error = U("kestrova: --preset ") + Shown(value) +
                        U(": no such preset; give one of ") + PresetNames();
                return false;
            }
        }
    }
    return true;
}

void ApplyWindowArguments(Form1& form, const WindowArguments& arguments) {
    if (!arguments.library.isEmpty()) {
        form.OpenLibrary(arguments.library);
    }
    if (arguments.size != 0) {
        form.SelectGlyphSize(arguments.size, form.halfWidth);
    }
    if (arguments.preset != nullptr) {
        form.SelectLayout(arguments.preset->layout);
    }
}

}  // namespace kestrova
