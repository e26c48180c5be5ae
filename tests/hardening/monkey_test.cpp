// A seeded random walk through the real window: typing and pasting characters of every kind,
// presses anywhere on the grid with every button, every command and option, animation ticks,
// and the glyph library switching between present, missing, a directory and a failing read.
// After every action the window is checked against a model of what the user must see.
//
//   KESTROVA_MONKEY_SEED=<n>     the seed (a fixed default, so every run walks the same way)
//   KESTROVA_MONKEY_ACTIONS=<n>  the number of actions (20000 unless set)
//
// A failure prints the seed, the number of the failing action and the actions before it, so
//   KESTROVA_MONKEY_SEED=<seed> build/dev/tests/hardening/hardening_tests --gtest_filter='Monkey*'
// walks the same way again.

#include <QRegularExpression>
#include <bitset>
#include <deque>
#include <random>
#include <sstream>

#include "glyph/dot_grid.h"
#include "hardening_fixture.h"
#include "platform/gdi.h"

namespace kestrova {
namespace {

constexpr unsigned kDefaultSeed = 20240611;
constexpr unsigned kDefaultActions = 20000;

unsigned EnvNumber(const char* name, unsigned fallback) {
    bool ok = false;
    const unsigned value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

// A text as its UTF-16 units, so that invisible and broken characters show.
std::string CodePoints(const QString& text) {
    std::string out = "[";
    for (qsizetype i = 0; i < text.size() && i < 8; ++i) {
        out += (i == 0 ? "U+" : " U+") + QString::number(text[i].unicode(), 16)
                                             .toUpper()
                                             .rightJustified(4, QLatin1Char('0'))
                                             .toStdString();
    }
    return out + (text.size() > 8 ? " ...]" : "]");
}

// Which policy a character sets the font options to, and where its dots come from.
enum class Kind { Single, Double };
enum class Source { Canvas, Library };

struct Sample {
    const char* name;
    QString typed;  // what one keystroke or paste delivers
    QString kept;   // what the input box holds when it takes it; empty: it takes nothing
    Kind kind;
    Source source;
    DotMatrix glyph;  // a library character's glyph in the test's library
};

const std::vector<Sample>& Samples() {
    static const std::vector<Sample> samples = {
        {"A", "A", "A", Kind::Single, Source::Canvas, {}},
        {"W", "W", "W", Kind::Single, Source::Canvas, {}},
        {"space", " ", " ", Kind::Single, Source::Canvas, {}},
        {"tilde", "~", "~", Kind::Single, Source::Canvas, {}},
        {"7", "7", "7", Kind::Single, Source::Canvas, {}},
        {"euro (byte 80)", "€", "€", Kind::Single, Source::Canvas, {}},
        {"啊", "啊", "啊", Kind::Double, Source::Library, CheckerGlyph()},
        {"中", "中", "中", Kind::Double, Source::Library, FrameGlyph()},
        {"齄 (last GB2312 character)", "齄", "齄", Kind::Double, Source::Library, DiagonalGlyph()},
        {"ideographic space (first record)", "\u3000", "\u3000", Kind::Double, Source::Library,
         CornerGlyph()},
        {"é (GB2312 pinyin, empty record)", "é", "é", Kind::Double, Source::Library, {}},
        {"Ω", "Ω", "Ω", Kind::Double, Source::Library, {}},
        {"private use (user zone, empty record)",
         "\uE000",
         "\uE000",
         Kind::Double,
         Source::Library,
         {}},
        {"丂 (GBK 81 40)", "丂", "丂", Kind::Double, Source::Canvas, {}},
        {"癅 (GBK B0 40)", "癅", "癅", Kind::Double, Source::Canvas, {}},
        {"emoji (wide, not in code page 936)", "😀", "😀", Kind::Double, Source::Canvas, {}},
        {"hangul (wide, not in code page 936)", "한", "한", Kind::Double, Source::Canvas, {}},
        {"Thai (narrow, not in code page 936)", "ก", "ก", Kind::Single, Source::Canvas, {}},
        {"combining sequence", "e\u0301", "e", Kind::Single, Source::Canvas, {}},
        {"lone combining mark", "\u0301", "\u0301", Kind::Single, Source::Canvas, {}},
        {"several characters", "中文字", "中", Kind::Double, Source::Library, FrameGlyph()},
        {"emoji and more", "😀x", "😀", Kind::Double, Source::Canvas, {}},
        {"lone high surrogate", QString(QChar(0xD83D)), "", Kind::Single, Source::Canvas, {}},
        {"lone low surrogate", QString(QChar(0xDE00)), "", Kind::Single, Source::Canvas, {}},
    };
    return samples;
}

enum class Library { Present, Missing, Directory, FailingRead };

const char* LibraryName(Library library) {
    switch (library) {
        case Library::Present:
            return "present";
        case Library::Missing:
            return "missing";
        case Library::Directory:
            return "a directory";
        case Library::FailingRead:
            return "failing to read";
    }
    return "";
}

// The eight dots of output position p in a scan mode, first dot (bit 7) first, from the
// scan-order table: mode 0 row p / 2 left half on even p, mode 1 the halves swapped, modes 2
// and 3 row p % 16 by line, modes 4 and 5 the same by columns.
std::array<std::pair<int, int>, 8> Run(int mode, int p) {
    std::array<std::pair<int, int>, 8> run{};
    for (std::size_t i = 0; i < run.size(); ++i) {
        const int dot = static_cast<int>(i);
        switch (mode) {
            case 0:
                run[i] = {p / 2, (p % 2 == 0 ? 0 : 8) + dot};
                break;
            case 1:
                run[i] = {p / 2, (p % 2 == 0 ? 8 : 0) + dot};
                break;
            case 2:
                run[i] = {p % 16, (p < 16 ? 0 : 8) + dot};
                break;
            case 3:
                run[i] = {p % 16, (p < 16 ? 8 : 0) + dot};
                break;
            case 4:
                run[i] = {(p % 2 == 0 ? 0 : 8) + dot, p / 2};
                break;
            default:
                run[i] = {(p < 16 ? 0 : 8) + dot, p % 16};
                break;
        }
    }
    return run;
}

// The output box's text after an extract of `dots`: two lines of 16 tokens, the first ending
// in a comma, CR LF between them, "DB " before and three spaces of indent in assembler, where a
// token whose first digit is a letter gets a leading 0.
QString ExpectedTable(const DotMatrix& dots, int syntax, int mode) {
    QString text = syntax == 1 ? QStringLiteral("DB ") : QString();
    for (int p = 0; p < 32; ++p) {
        int value = 0;
        for (int i = 0; i < 8; ++i) {
            const auto [row, col] = Run(mode, p)[static_cast<std::size_t>(i)];
            if (dots.Get(row, col)) {
                value |= 0x80 >> i;
            }
        }
        const QString digits = QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
        if (syntax == 1) {
            text +=
                (value >= 0xA0 ? QStringLiteral("0") : QString()) + digits + QStringLiteral("H");
        } else {
            text += QStringLiteral("0x") + digits;
        }
        if (p == 15) {
            text += syntax == 1 ? QStringLiteral(",\r\n   ") : QStringLiteral(",\r\n");
        } else if (p != 31) {
            text += QLatin1Char(',');
        }
    }
    return text;
}

// The layout alone, whatever the dots.
bool HasTableLayout(const QString& text, int syntax) {
    static const QRegularExpression asmLayout(
        QStringLiteral("^DB (0?[0-9A-F]{2}H,){16}\r\n   (0?[0-9A-F]{2}H,){15}0?[0-9A-F]{2}H$"));
    static const QRegularExpression c51Layout(
        QStringLiteral("^(0x[0-9A-F]{2},){16}\r\n(0x[0-9A-F]{2},){15}0x[0-9A-F]{2}$"));
    return (syntax == 1 ? asmLayout : c51Layout).match(text).hasMatch();
}

// What the window must show, kept by the test beside it.
struct Model {
    DotMatrix dots;
    // Cells whose colour the animation set after they were last painted from the dots.
    std::bitset<kCellCount> stale;
    int colorIndex = 4;
    CellShape shape = CellShape::kCircle;
    int syntax = 1;
    int mode = 0;
    bool animating = false;
    QString box;
    const Sample* boxSample = nullptr;
    enum class Policy { Initial, Single, Double } policy = Policy::Initial;
    QString output;
    Library library = Library::Present;
};

// What one action must cause.
struct Expect {
    int messages = 0;
    int messageStyle = 0;
    int links = 0;
    std::optional<bool> loads;  // a glyph was (true) or was not (false) loaded
    bool dotsFromCanvas = false;
};

class MonkeyTest : public HardeningTest {
  protected:
    void SetUp() override {
        HardeningTest::SetUp();
        libraryFolder = Folder(QStringLiteral("library"));
        ASSERT_TRUE(
            WriteBytes(QDir(libraryFolder).filePath(QStringLiteral("HZK16.dat")), LibraryBytes()));
        directoryFolder = Folder(QStringLiteral("directory/HZK16.dat"));
        directoryFolder.chop(static_cast<qsizetype>(QStringLiteral("/HZK16.dat").size()));
        UseLibrary(Library::Present);
        // A real tick, should the event loop ever run, paints a cell the model does not know.
        QObject::connect(form->Timer1, &QTimer::timeout, form.get(), [this] { model.stale.set(); });
    }

    void TearDown() override {
        form->libraryFiles = &RealLibraryFiles();
        HardeningTest::TearDown();
    }

    void UseLibrary(Library library) {
        model.library = library;
        form->libraryFiles = &RealLibraryFiles();
        switch (library) {
            case Library::Present:
                form->libraryFolders = {libraryFolder};
                break;
            case Library::Missing:
                form->libraryFolders = {dir.filePath(QStringLiteral("nowhere"))};
                break;
            case Library::Directory:
                form->libraryFolders = {directoryFolder};
                break;
            case Library::FailingRead:
                form->libraryFolders = {libraryFolder};
                form->libraryFiles = &failingRead;
                break;
        }
    }

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // A load of the box's character: from the library, told when the library fails, or
    // sampled from the canvas. Every load repaints the whole grid.
    void ExpectLoad(Expect& expect, const Sample& sample) {
        expect.loads = true;
        model.stale.reset();
        if (sample.source == Source::Canvas) {
            expect.dotsFromCanvas = true;
        } else if (model.library == Library::Present) {
            model.dots = sample.glyph;
        } else {
            expect.messages = 1;
            expect.messageStyle = model.library == Library::FailingRead
                                      ? platform::kMbIconInformation
                                      : platform::kMbIconStop;
        }
    }

    // The box's text has become `text` and the change handler ran.
    void ExpectChange(Expect& expect, const QString& text, const Sample* sample) {
        model.animating = false;
        model.box = text;
        model.boxSample = sample;
        if (sample == nullptr) {
            expect.loads = false;
            return;
        }
        model.policy = sample->kind == Kind::Single ? Model::Policy::Single : Model::Policy::Double;
        ExpectLoad(expect, *sample);
    }

    // Puts a character into the box in one of the ways a person does.
    std::string PutCharacter(Expect& expect, std::string& failure) {
        const Sample& sample =
            Samples()[static_cast<std::size_t>(Pick(static_cast<int>(Samples().size())))];
        QString text = sample.typed;
        const int how = Pick(5);
        std::string name = sample.name;
        if (Pick(12) == 0 && !sample.kept.isEmpty()) {
            // A long paste: the sample first, then 9,999 characters of every kind.
            while (text.size() < 10000) {
                text +=
                    Samples()[static_cast<std::size_t>(Pick(static_cast<int>(Samples().size())))]
                        .typed;
            }
            name += " + " + std::to_string(text.size() - sample.typed.size()) + " more";
        }
        const bool paste = text.size() > 4 || Pick(3) == 0;
        if (paste) {
            QApplication::clipboard()->setText(text);
        }
        form->txtInput->setFocus();
        QString result;
        bool replaces = false;  // the edit takes the box's character away
        switch (how) {
            case 0:
            case 1:  // over the selected character
                form->txtInput->selectAll();
                result = sample.kept;
                replaces = true;
                name = "over the selection: " + name;
                break;
            case 2:  // after the character, nothing selected: refused when the box is full
                form->txtInput->deselect();
                form->txtInput->end(false);
                result = model.box.isEmpty() ? sample.kept : model.box;
                name = "after the character: " + name;
                break;
            case 3:  // before the character: the first character wins
                form->txtInput->deselect();
                form->txtInput->home(false);
                result = sample.kept.isEmpty() ? model.box : sample.kept;
                replaces = !sample.kept.isEmpty();
                name = "before the character: " + name;
                break;
            default:  // after clicking into the box, which selects its character
                QTest::mouseClick(form->txtInput, Qt::LeftButton);
                if (form->txtInput->selectedText() != model.box) {
                    failure = "a click into the box did not select its character";
                }
                result = sample.kept;
                replaces = true;
                name = "clicked, then: " + name;
                break;
        }
        if (paste) {
            form->txtInput->paste();
            name = "paste " + name;
        } else {
            QTest::sendKeyEvent(QTest::Click, form->txtInput, Qt::Key_unknown, text,
                                Qt::NoModifier);
            name = "type " + name;
        }
        if (!paste && sample.kept.isEmpty()) {
            result = model.box;  // a key that gives no whole character types nothing
            replaces = false;
        }
        // Taking the character away is a change, also when the same character takes its place.
        if (result != model.box || (replaces && !model.box.isEmpty())) {
            ExpectChange(expect, result, result.isEmpty() ? nullptr : &sample);
        } else {
            expect.loads = false;
        }
        return name;
    }

    std::string EmptyBox(Expect& expect) {
        form->txtInput->setFocus();
        form->txtInput->selectAll();
        QTest::keyClick(form->txtInput, Pick(2) == 0 ? Qt::Key_Backspace : Qt::Key_Delete);
        if (!model.box.isEmpty()) {
            ExpectChange(expect, QString(), nullptr);
        }
        return "empty the box";
    }

    std::string Press() {
        const QRect area = form->picFrame->rect();
        const QPoint at(Pick(area.width() + 1), Pick(area.height() + 1));
        const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
        const Qt::MouseButton button = buttons[Pick(3)];
        const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier,
                                                   Qt::ControlModifier, Qt::AltModifier};
        const char* const modifierNames[] = {"", " with shift", " with control", " with alt"};
        const int modifierIndex = Pick(4);
        const Qt::KeyboardModifiers modifier = modifiers[modifierIndex];
        const bool drag = Pick(4) == 0;
        if (drag) {
            const QPoint to(Pick(area.width() + 1), Pick(area.height() + 1));
            QTest::mousePress(form->picFrame, button, modifier, at);
            QTest::mouseMove(form->picFrame, to);
            QTest::mouseRelease(form->picFrame, button, modifier, to);
        } else {
            QTest::mouseClick(form->picFrame, button, modifier, at);
        }
        // The cell whose square holds the point, whatever the shape; none outside the grid.
        for (int i = 0; i < kCellCount; ++i) {
            if (form->picFrame->CellRect(i).contains(at) && button != Qt::RightButton) {
                model.dots.ToggleDot(i / 16, i % 16);
                model.stale.reset(static_cast<std::size_t>(i));
            }
        }
        std::ostringstream name;
        name << (drag ? "drag " : "press ")
             << (button == Qt::LeftButton    ? "left"
                 : button == Qt::RightButton ? "right"
                                             : "middle")
             << modifierNames[modifierIndex] << " at (" << at.x() << ", " << at.y() << ")";
        return name.str();
    }

    // An edit command: the model applies the same edit to its own dots.
    std::string Edit() {
        struct Command {
            const char* name;
            QWidget* control;
            bool (*edit)(DotMatrix&);
        };
        const Command commands[] = {
            {"invert", form->lblReverse,
             [](DotMatrix& m) {
                 m.InvertDots();
                 return true;
             }},
            {"rotate left", form->cmdRotateLeft,
             [](DotMatrix& m) {
                 m.RotateLeft();
                 return true;
             }},
            {"rotate right", form->cmdRotateRight,
             [](DotMatrix& m) {
                 m.RotateRight();
                 return true;
             }},
            {"shift left", form->ImageLeft, [](DotMatrix& m) { return m.ShiftLeft(); }},
            {"shift right", form->ImageRight, [](DotMatrix& m) { return m.ShiftRight(); }},
            {"shift up", form->ImageUp, [](DotMatrix& m) { return m.ShiftUp(); }},
            {"shift down", form->ImageDown, [](DotMatrix& m) { return m.ShiftDown(); }},
        };
        const Command& c = commands[Pick(7)];
        Click(c.control);
        if (c.edit(model.dots)) {
            model.stale.reset();
        }
        return c.name;
    }

    std::string Command(Expect& expect, std::string& failure) {
        switch (Pick(6)) {
            case 0:
                Click(form->CmdLook);
                model.animating = true;
                model.stale.set();
                for (int i = 0; i < kCellCount; ++i) {
                    if (form->picFrame->Cell(i).fillColor !=
                        UnlitColor(form->palette, form->colorIndex)) {
                        failure = "the animation's start left a cell lit";
                    }
                }
                return "look (start the animation)";
            case 1: {
                Click(form->cmdOK);
                model.animating = false;
                if (!model.box.isEmpty()) {
                    model.stale.reset();  // repainted from the dots, which it keeps
                }
                const QString text = form->txtOutput->Text();
                if (!HasTableLayout(text, model.syntax)) {
                    failure = "the table text has not the layout of its syntax";
                } else if (text != ExpectedTable(form->dots, model.syntax, model.mode)) {
                    failure = "the table text is not the table of the dots";
                }
                model.output = text;
                return "extract";
            }
            case 2:
                Click(form->cmdCopy);
                if (QApplication::clipboard()->text() != model.output) {
                    failure = "the clipboard does not hold the output box's text";
                }
                return "copy";
            case 3:
                Click(form->lblMail);
                expect.links = 1;
                return "mail link";
            case 4:
                Click(form->lblWeb);
                expect.links = 1;
                return "web link";
            default:
                return Edit();
        }
    }

    // A check box or option button, clicked on its indicator as a person does.
    static void ClickOption(QAbstractButton* button) {
        Click(button, Qt::LeftButton, QPoint(6, button->height() / 2));
    }

    std::string Option(Expect& expect, std::string& failure) {
        switch (Pick(6)) {
            case 0: {
                const int index = 1 + Pick(6);
                ClickOption(form->optColor[static_cast<std::size_t>(index)]);
                if (index != model.colorIndex) {
                    model.colorIndex = index;
                    model.stale.reset();
                }
                return "colour " + std::to_string(index);
            }
            case 1: {
                const bool square = Pick(2) == 0;
                ClickOption(square ? form->optSquare : form->optCircle);
                model.shape = square ? CellShape::kSquare : CellShape::kCircle;
                return square ? "square" : "circle";
            }
            case 2: {
                const int mode = Pick(6);
                ClickOption(form->optMode[static_cast<std::size_t>(mode)]);
                model.mode = mode;
                return "scan mode " + std::to_string(mode);
            }
            case 3: {
                const int index = Pick(2);
                ClickOption(form->optASM_C51[static_cast<std::size_t>(index)]);
                model.syntax = index + 1;
                return index == 0 ? "ASM" : "C51";
            }
            default: {
                QCheckBox* boxes[] = {form->chkWH, form->chkBold, form->chkItalic,
                                      form->chkUnderline, form->chkStrikeThrough};
                QCheckBox* box = boxes[Pick(5)];
                const bool enabled = box->isEnabled();
                const bool before = box->isChecked();
                ClickOption(box);
                if (enabled != (model.policy == Model::Policy::Single)) {
                    failure = "a font option is reachable in the wrong state";
                } else if (enabled == (box->isChecked() == before)) {
                    failure = "a click on a font option did not do what its state allows";
                }
                if (enabled && model.boxSample != nullptr) {
                    ExpectLoad(expect, *model.boxSample);
                } else {
                    expect.loads = false;
                }
                return box->objectName().toStdString() + (enabled ? "" : " (disabled)");
            }
        }
    }

    // Timer ticks, delivered directly: the test never waits for real time.
    std::string Ticks(std::string& failure) {
        if (!form->Timer1->isActive()) {
            return "tick (no animation)";
        }
        const int count = Pick(10) == 0 ? 1 + Pick(300) : 1 + Pick(8);
        for (int t = 0; t < count && failure.empty(); ++t) {
            std::array<std::uint32_t, kCellCount> before{};
            for (int i = 0; i < kCellCount; ++i) {
                before[static_cast<std::size_t>(i)] = form->picFrame->Cell(i).fillColor;
            }
            form->Timer1_Timer();
            int changed = 0;
            for (int i = 0; i < kCellCount; ++i) {
                const std::uint32_t now = form->picFrame->Cell(i).fillColor;
                if (now != before[static_cast<std::size_t>(i)]) {
                    ++changed;
                    model.stale.set(static_cast<std::size_t>(i));
                    if (now != LitColor(form->palette, form->colorIndex)) {
                        failure = "a tick painted a cell in another colour than the lit one";
                    }
                }
            }
            if (changed > 1) {
                failure = "a tick painted more than one cell";
            }
        }
        return std::to_string(count) + " ticks";
    }

    std::string SwitchLibrary() {
        const Library libraries[] = {Library::Present, Library::Missing, Library::Directory,
                                     Library::FailingRead};
        UseLibrary(libraries[Pick(4)]);
        return std::string("library ") + LibraryName(model.library);
    }

    // Everything the user must see after an action; empty when it all holds.
    std::string Check(const Expect& expect, int loadsBefore, std::size_t messagesBefore,
                      std::size_t linksBefore, const DotMatrix& dotsBefore) {
        if (platform::LiveFontCount() != 1) {
            return "live rendering fonts: " + std::to_string(platform::LiveFontCount());
        }
        if (form->renderFont.hRenderFont == 0 ||
            platform::SelectedObject(form->renderFont.hCanvasDC) != form->renderFont.hRenderFont) {
            return "the rendering font is not the one selected in the canvas's context";
        }
        if (platform::LiveDeviceContextCount() != 1) {
            return "live device contexts: " + std::to_string(platform::LiveDeviceContextCount());
        }
        if (std::string modal = OpenModalBox(); !modal.empty()) {
            return modal;
        }
        const std::size_t newMessages = messages.size() - messagesBefore;
        if (newMessages != static_cast<std::size_t>(expect.messages)) {
            return "messages shown: " + std::to_string(newMessages) + ", expected " +
                   std::to_string(expect.messages);
        }
        if (expect.messages == 1 && messages.back().style != expect.messageStyle) {
            return "message with style " + std::to_string(messages.back().style);
        }
        if (links.size() - linksBefore != static_cast<std::size_t>(expect.links)) {
            return "links opened differ from the links clicked";
        }
        if (expect.loads && *expect.loads != (form->glyphLoads > loadsBefore)) {
            return *expect.loads ? "the character was not loaded" : "a glyph was loaded";
        }
        if (expect.dotsFromCanvas) {
            model.dots = form->dots;  // sampled: the canvas tests check what it gives
        } else if (form->dots != model.dots) {
            return std::string("the dots are not what the action leaves") +
                   (form->dots == dotsBefore ? " (unchanged)" : "");
        }
        if (form->txtInput->text() != model.box) {
            return "the input box holds " + CodePoints(form->txtInput->text()) + ", expected " +
                   CodePoints(model.box);
        }
        if (form->colorIndex != model.colorIndex ||
            static_cast<int>(form->outputSyntax) != model.syntax) {
            return "the colour pair or the syntax is not the one chosen";
        }
        if (form->Timer1->isActive() != model.animating) {
            return model.animating ? "the animation stopped" : "the animation runs";
        }
        if (form->txtOutput->Text() != model.output) {
            return "the output box changed without an extract";
        }
        const bool single = model.policy == Model::Policy::Single;
        if (form->chkWH->isEnabled() != single || form->frmFont->isEnabled() != single) {
            return "the font options' reach does not follow the last character typed";
        }
        const QFont font = form->txtInput->font();
        if (font.bold() != form->chkBold->isChecked() ||
            font.italic() != form->chkItalic->isChecked() ||
            font.underline() != form->chkUnderline->isChecked() ||
            font.strikeOut() != form->chkStrikeThrough->isChecked()) {
            return "the input box's font does not preview the style boxes";
        }
        for (int i = 0; i < kCellCount; ++i) {
            const CellRecord& cell = form->picFrame->Cell(i);
            if (cell.shape != model.shape || !cell.visible) {
                return "cell " + std::to_string(i) + " has lost its shape";
            }
            if (!model.stale.test(static_cast<std::size_t>(i)) &&
                cell.fillColor !=
                    CellColor(form->palette, form->colorIndex, form->dots.Get(i / 16, i % 16))) {
                return "cell " + std::to_string(i) + " does not show the colour rule of its dot";
            }
        }
        return {};
    }

    QString libraryFolder;
    QString directoryFolder;
    const test::FailingLibraryFiles failingRead{5, "Input/output error"};
    std::mt19937 rng;
    Model model;
};

TEST_F(MonkeyTest, RandomUserActionsKeepTheWindowSound) {
    const unsigned seed = EnvNumber("KESTROVA_MONKEY_SEED", kDefaultSeed);
    const unsigned count = EnvNumber("KESTROVA_MONKEY_ACTIONS", kDefaultActions);
    rng.seed(seed);
    std::deque<std::string> recent;
    for (unsigned n = 1; n <= count; ++n) {
        Expect expect;
        std::string failure;
        const int loadsBefore = form->glyphLoads;
        const std::size_t messagesBefore = messages.size();
        const std::size_t linksBefore = links.size();
        const DotMatrix dotsBefore = form->dots;
        std::string action;
        const int roll = Pick(100);
        if (roll < 22) {
            action = PutCharacter(expect, failure);
        } else if (roll < 26) {
            action = EmptyBox(expect);
        } else if (roll < 50) {
            action = Press();
        } else if (roll < 66) {
            action = Command(expect, failure);
        } else if (roll < 84) {
            action = Option(expect, failure);
        } else if (roll < 97) {
            action = Ticks(failure);
        } else {
            action = SwitchLibrary();
        }
        action += std::string(" [library ") + LibraryName(model.library) + "]";
        recent.push_back("#" + std::to_string(n) + " " + action);
        if (recent.size() > 20) {
            recent.pop_front();
        }
        if (failure.empty()) {
            failure = Check(expect, loadsBefore, messagesBefore, linksBefore, dotsBefore);
        }
        // Now and then, what a person sees of a cell: the colour it was given.
        if (failure.empty() && n % 250 == 0) {
            const int cell = Pick(kCellCount);
            if (form->picFrame->PaintedColor(cell) != form->picFrame->Cell(cell).fillColor) {
                failure = "cell " + std::to_string(cell) + " is painted in another colour";
            }
        }
        if (!failure.empty()) {
            std::ostringstream report;
            report << "monkey test failed at action " << n << " of " << count
                   << " (replay with KESTROVA_MONKEY_SEED=" << seed << "): " << failure
                   << "\nlast actions:\n";
            for (const std::string& line : recent) {
                report << "  " << line << "\n";
            }
            FAIL() << report.str();
        }
    }
}

}  // namespace
}  // namespace kestrova
