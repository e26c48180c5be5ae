#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <memory>

#include "../table_cli/target_fixture.h"
#include "support/glyphs.h"
#include "support/library_fixture.h"
#include "support/process.h"
#include "support/qt_support.h"
#include "window/export_dialog.h"
#include "window/texts.h"
#include "window_fixture.h"

namespace kestrova {
namespace {

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Empty when the two files are equal, else where they first differ, for the failure message.
std::string FirstDifference(const QByteArray& a, const QByteArray& b) {
    if (a == b) {
        return {};
    }
    const QList<QByteArray> linesA = a.split('\n');
    const QList<QByteArray> linesB = b.split('\n');
    for (qsizetype i = 0; i < std::max(linesA.size(), linesB.size()); ++i) {
        const QByteArray lineA = linesA.value(i, "<end>");
        const QByteArray lineB = linesB.value(i, "<end>");
        if (lineA != lineB) {
            return "line " + std::to_string(i + 1) + ": " +
                   lineA.toHex(' ').left(200).toStdString() + " | " +
                   lineB.toHex(' ').left(200).toStdString() + " (" + lineA.left(80).toStdString() +
                   " | " + lineB.left(80).toStdString() + ")";
        }
    }
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

// Every entry under a folder with the bytes of each file: what a failed export must leave.
std::map<QString, QByteArray> Listing(const QString& folder) {
    std::map<QString, QByteArray> entries;
    for (const QFileInfo& info : QDir(folder).entryInfoList(
             QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        entries[info.fileName()] = info.isDir() ? QByteArray("<folder>") : Read(info.filePath());
    }
    return entries;
}

// The window with a small library of its own (中 the nine-dot glyph, 啊 the frame, 。 the
// checkerboard) and the export dialog open on it. The file dialogs answer from a queue: an
// empty answer, or none left, is the user cancelling.
class ExportDialogTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("lib")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("out")));
        ASSERT_TRUE(test::WriteLibrary(QFile::encodeName(Lib("HZK16.dat")).toStdString(),
                                       {{{0xD6, 0xD0}, test::kNineDotGlyph},
                                        {{0xB0, 0xA1}, test::kFrameGlyph},
                                        {{0xA1, 0xA3}, test::kCheckerGlyph}}));
        form->libraryFolders = {dir.filePath(QStringLiteral("lib"))};
        platform::SetFileDialogHook([this](const platform::SaveFileRequest& r) {
            fileDialogs.push_back(r);
            return Answer();
        });
        platform::SetOpenFileDialogHook([this](const platform::OpenFileRequest& r) {
            openDialogs.push_back(r);
            return Answer();
        });
    }
    void TearDown() override {
        platform::SetOpenFileDialogHook({});
        WindowTest::TearDown();
    }

    QString Answer() {
        if (answers.empty()) {
            return {};
        }
        QString path = answers.front();
        answers.pop_front();
        return path;
    }

    QString Lib(const char* name) const { return dir.filePath(U("lib/") + U(name)); }
    QString Out(const char* name) const { return dir.filePath(U("out/") + U(name)); }

    // Opens the dialog from the menu, as the user does.
    ExportDialog* OpenDialog() {
        form->Menu()->mnuExport->trigger();
        auto* dialog = form->findChild<ExportDialog*>();
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) {
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(dialog->isModal());
        }
        return dialog;
    }

    // Closes the dialog as the user does; it goes at once.
    void CloseDialog(ExportDialog* dialog) {
        Click(dialog->cmdClose);
        EXPECT_FALSE(dialog->isVisible());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(form->findChild<ExportDialog*>(), nullptr);
    }

    static void Choose(QComboBox* box, const char* name) {
        const int at = box->findData(QString::fromLatin1(name));
        ASSERT_GE(at, 0) << name;
        box->setCurrentIndex(at);
    }

    // kestrova-table run on the same library, its home and data folders in the test's folder.
    int RunTool(const QStringList& args, QByteArray* err = nullptr) const {
        test::ProcessOptions options;
        options.args =
            QStringList{QStringLiteral("--library"), dir.filePath(QStringLiteral("lib"))} + args;
        options.set = {{QStringLiteral("HOME"), dir.filePath(QStringLiteral("home"))},
                       {QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data"))},
                       {QStringLiteral("XDG_DATA_DIRS"), dir.filePath(QStringLiteral("shared"))}};
        options.unset = {QStringLiteral("XDG_RUNTIME_DIR")};
        options.workDir = dir.path();
        options.timeoutMs = 60000;
        const test::ProcessResult run =
            test::RunProcess(QStringLiteral(KESTROVA_TABLE_EXE), options);
        if (err != nullptr) {
            *err = run.err;
        }
        return run.exitCode;
    }

    QTemporaryDir dir;
    std::deque<QString> answers;
    std::vector<platform::OpenFileRequest> openDialogs;
};

TEST_F(ExportDialogTest, OpensFromTheFileMenuSetForFirmware) {
    EXPECT_EQ(form->Menu()->mnuExport->text(), U("导出字符串(&E)..."));
    // The layout is the window's at the moment it opens.
    const DisplayPreset* preset = FindPreset("ssd1306");
    ASSERT_NE(preset, nullptr);
    form->Menu()->mnuPreset[static_cast<std::size_t>(preset - DisplayPresets().data())]->trigger();
    const TableLayout layout = form->SelectedLayout();
    ASSERT_EQ(layout, preset->layout);
    ExportDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), U("导出字符串"));
    EXPECT_EQ(dialog->cboIndex->currentData().toString(), QStringLiteral("gb2312"));
    EXPECT_TRUE(dialog->chkArt->isChecked());
    EXPECT_EQ(dialog->lblLayout->text(), U("扫描方式 ") + U(ScanModeCaption(layout.scanMode)) +
                                             U("，") + U(BitOrderCaption(layout.bitOrder)) +
                                             U("，") + U(PolarityCaption(layout.polarity)));
    EXPECT_TRUE(dialog->txtText->text().isEmpty());
    EXPECT_TRUE(dialog->picGlyphs->Glyphs().empty());
    CloseDialog(dialog);
}

// The window's layout as the user sets it: a scan mode button, the bit order and the
// polarity from the options menu (0 高位在前 / 1 低位在前, 0 亮点为 1 / 1 亮点为 0).
struct LayoutChoice {
    int scanMode;
    int bitOrder;
    int polarity;
};

struct ParityCase {
    const char* name;
    const char* format;
    const char* index;
    bool art;
    LayoutChoice layout;
    QStringList layoutArgs;
};

// Latin and digits drawn on the canvas, GB2312 characters from the library, a GBK character
// outside GB2312 (drawn), duplicates, and a space.
const char* const kMixedText = "中A啊中 7丂。A";

TEST_F(ExportDialogTest, TheDialogAndTheToolWriteTheSameFiles) {
    const auto args = [](const char* a) { return QString::fromLatin1(a).split(' '); };
    const ParityCase cases[] = {
        {"c, gb2312, pictures, start-up layout", "c", "gb2312", true, {0, 0, 0}, args("--mode 0")},
        {"c, none, no pictures", "c", "none", false, {0, 0, 0}, args("--mode 0")},
        {"asm, unicode, pictures, 竖排 lsb lit0",
         "asm",
         "unicode",
         true,
         {4, 1, 1},
         args("--mode 4 --bit-order lsb --polarity lit0")},
        {"asm, none, no pictures, BA DC", "asm", "none", false, {1, 0, 0}, args("--mode 1")},
        {"sdas, gb2312, no pictures, CA DB lit0",
         "sdas",
         "gb2312",
         false,
         {3, 0, 1},
         args("--mode 3 --polarity lit0")},
        {"sdas, none, pictures", "sdas", "none", true, {0, 0, 0}, args("--mode 0")},
        {"bin, gb2312, 竖排分离 lsb",
         "bin",
         "gb2312",
         true,
         {5, 1, 0},
         args("--mode 5 --bit-order lsb")},
        {"bin, unicode", "bin", "unicode", false, {2, 0, 0}, args("--mode 2")},
        {"bin, none", "bin", "none", false, {0, 0, 0}, args("--mode 0")},
    };
    int run = 0;
    for (const ParityCase& c : cases) {
        SCOPED_TRACE(c.name);
        ++run;
        Click(form->optMode[static_cast<std::size_t>(c.layout.scanMode)]);
        form->Menu()->mnuBitOrder[static_cast<std::size_t>(c.layout.bitOrder)]->trigger();
        form->Menu()->mnuPolarity[static_cast<std::size_t>(c.layout.polarity)]->trigger();
        ExportDialog* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        test::TypeOver(dialog->txtText, U(kMixedText));
        Choose(dialog->cboFormat, c.format);
        Choose(dialog->cboIndex, c.index);
        if (dialog->chkArt->isEnabled() && dialog->chkArt->isChecked() != c.art) {
            // On the box itself: the check box is wider than its caption.
            Click(dialog->chkArt, Qt::LeftButton, QPoint(6, dialog->chkArt->height() / 2));
            EXPECT_EQ(dialog->chkArt->isChecked(), c.art);
        }
        const bool bin = QByteArray(c.format) == "bin";
        const bool twoFiles = bin && QByteArray(c.index) != "none";
        const QString mine = Out("dialog") + QString::number(run) + QStringLiteral(".out");
        const QString theirs = Out("tool") + QString::number(run) + QStringLiteral(".out");
        answers = {mine};
        if (twoFiles) {
            answers.push_back(mine + QStringLiteral(".keys"));
        }
        fileDialogs.clear();
        Click(dialog->cmdSave);
        EXPECT_TRUE(messages.empty()) << messages[0].text.toStdString();
        EXPECT_EQ(fileDialogs.size(), twoFiles ? 2u : 1u);
        EXPECT_TRUE(answers.empty());

        QStringList toolArgs = {QStringLiteral("--format"), U(c.format), QStringLiteral("--index"),
                                U(c.index)};
        if (c.art && !bin) {
            toolArgs << QStringLiteral("--art");
        }
        toolArgs << c.layoutArgs << QStringLiteral("--output") << theirs;
        if (twoFiles) {
            toolArgs << QStringLiteral("--index-output") << theirs + QStringLiteral(".keys");
        }
        toolArgs << QStringLiteral("--") << U(kMixedText);
        QByteArray err;
        ASSERT_EQ(RunTool(toolArgs, &err), 0) << err.toStdString();
        EXPECT_FALSE(Read(theirs).isEmpty());
        EXPECT_EQ(FirstDifference(Read(mine), Read(theirs)), "");
        if (twoFiles) {
            EXPECT_FALSE(Read(theirs + QStringLiteral(".keys")).isEmpty());
            EXPECT_EQ(FirstDifference(Read(mine + QStringLiteral(".keys")),
                                      Read(theirs + QStringLiteral(".keys"))),
                      "");
        }
        CloseDialog(dialog);
    }
}

// What the dialog shows of a text: its distinct glyphs, in key order with an index, and the
// size of the table.
TEST_F(ExportDialogTest, ShowsTheDistinctGlyphsAndTheTableSize) {
    struct Case {
        const char* format;
        const char* index;
        std::vector<const DotMatrix*> strip;  // nullptr: the drawn "A"
        const char* count;
    };
    const Case cases[] = {
        // A (0041) before 啊 (B0A1) before 中 (D6D0); the count, then a key and 32 bytes each.
        {"c", "gb2312", {nullptr, &test::kFrameGlyph, &test::kNineDotGlyph}, "字形 3 个，104 字节"},
        // A (U+0041) before 中 (U+4E2D) before 啊 (U+554A).
        {"asm",
         "unicode",
         {nullptr, &test::kNineDotGlyph, &test::kFrameGlyph},
         "字形 3 个，110 字节"},
        // One glyph per character of the text, the pictures in order of first use.
        {"sdas",
         "none",
         {&test::kNineDotGlyph, nullptr, &test::kFrameGlyph},
         "字形 4 个，128 字节"},
        {"bin",
         "gb2312",
         {nullptr, &test::kFrameGlyph, &test::kNineDotGlyph},
         "字形 3 个，96 字节，索引 6 字节"},
        {"bin",
         "unicode",
         {nullptr, &test::kNineDotGlyph, &test::kFrameGlyph},
         "字形 3 个，96 字节，索引 12 字节"},
    };
    ExportDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->lblCount->text(), U("字形 0 个，0 字节"));
    test::TypeOver(dialog->txtText, U("中A中啊"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.index);
        Choose(dialog->cboFormat, c.format);
        Choose(dialog->cboIndex, c.index);
        EXPECT_EQ(dialog->lblCount->text(), U(c.count));
        EXPECT_EQ(dialog->chkArt->isEnabled(), QByteArray(c.format) != "bin");
        const std::vector<DotMatrix>& shown = dialog->picGlyphs->Glyphs();
        ASSERT_EQ(shown.size(), c.strip.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (c.strip[i] != nullptr) {
                EXPECT_EQ(shown[i], *c.strip[i]) << i;
            } else {
                EXPECT_NE(shown[i], test::kFrameGlyph);
                EXPECT_NE(shown[i], test::kNineDotGlyph);
                EXPECT_NE(shown[i], DotMatrix());
            }
        }
    }
    // The pictures are painted: the nine-dot glyph's lit corner is black, the dot below it
    // is not.
    Choose(dialog->cboIndex, "none");
    const QImage strip = dialog->picGlyphs->grab().toImage();
    const QPoint corner = dialog->picGlyphs->GlyphRect(0).topLeft();
    EXPECT_EQ(strip.pixelColor(corner), QColor(Qt::black));
    EXPECT_NE(strip.pixelColor(corner + QPoint(0, 2 * GlyphStrip::kDot)), QColor(Qt::black));

    // A text the table cannot take says why, and shows nothing.
    test::TypeOver(dialog->txtText, U("中ő"));
    Choose(dialog->cboIndex, "gb2312");
    EXPECT_TRUE(dialog->picGlyphs->Glyphs().empty());
    EXPECT_EQ(dialog->lblCount->text(), U("字形 0 个，0 字节"));
    EXPECT_TRUE(dialog->lblNotify->text().contains(QStringLiteral("U+0151")))
        << dialog->lblNotify->text().toStdString();
    Choose(dialog->cboIndex, "unicode");
    EXPECT_EQ(dialog->picGlyphs->Glyphs().size(), 2u);
    EXPECT_TRUE(dialog->lblNotify->text().isEmpty());
}

// Nothing is written when the user cancels either file dialog, or when the text cannot be
// written; only the failure gives a message.
TEST_F(ExportDialogTest, CancelOrBadTextWritesNothing) {
    struct Case {
        const char* name;
        const char* text;
        const char* format;
        const char* index;
        std::deque<QString> answers;
        std::size_t dialogs;
        const char* message;  // a part of the message, or nullptr for none
    };
    const QString file = Out("glyphs.bin");
    const Case cases[] = {
        {"cancel the file dialog", "中啊", "c", "gb2312", {}, 1, nullptr},
        {"cancel the index file's dialog", "中啊", "bin", "gb2312", {file}, 2, nullptr},
        {"a character outside code page 936 with the gb2312 index",
         "中ő",
         "c",
         "gb2312",
         {file},
         0,
         "“ő”（U+0151）不在代码页 936 中，没有 GB2312 编码：请选索引“Unicode 码位”或“无”。"},
        {"a character that no face has",
         "中A\u0E01",
         "c",
         "unicode",
         {file},
         0,
         "第 3 个字符“\u0E01”（U+0E01）没有字形：字体 "},
        {"a Hangul filler",
         "中\u3164",
         "c",
         "unicode",
         {file},
         0,
         "第 2 个字符 U+3164 是不可见字符，不能画出"},
        {"a control character",
         "中\t啊",
         "asm",
         "none",
         {file},
         0,
         "第 2 个字符 U+0009 是控制字符，不能画出"},
        {"no text", "", "asm", "none", {file}, 0, "没有要转换的字符：请输入文字。"},
    };
    ExportDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog->txtText->selectAll();
        QTest::keyClick(dialog->txtText, Qt::Key_Delete);
        if (*c.text != '\0') {
            test::TypeOver(dialog->txtText, U(c.text));
        }
        Choose(dialog->cboFormat, c.format);
        Choose(dialog->cboIndex, c.index);
        answers = c.answers;
        fileDialogs.clear();
        messages.clear();
        Click(dialog->cmdSave);
        EXPECT_EQ(fileDialogs.size(), c.dialogs);
        EXPECT_TRUE(Listing(dir.filePath(QStringLiteral("out"))).empty());
        if (c.message == nullptr) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].style, platform::kMbIconStop);
            EXPECT_EQ(messages[0].caption, U("导出字符串"));
            EXPECT_TRUE(messages[0].text.startsWith(U("未能导出：") + U(c.message)))
                << messages[0].text.toStdString();
            // A face's name is its own.
            QString words = messages[0].text;
            words.remove(QRegularExpression(U("字体 .* 及代替")));
            EXPECT_EQ(test::EnglishWords(words), QStringList());
        }
    }
}

// A save that fails leaves the folder as it was, a file that was there included, and names
// the file it could not write.
TEST_F(ExportDialogTest, AFailedSaveLeavesEveryFileAsItWas) {
    // The immutable file of a case, made mutable again when the case ends.
    std::unique_ptr<testing_targets::Immutable> immutable;
    struct Case {
        const char* name;
        const char* format;
        // Prepares the folder; returns the paths the dialogs answer.
        std::function<std::deque<QString>(const QDir&)> prepare;
        rlim_t sizeLimit;  // RLIM_INFINITY: none
    };
    const Case cases[] = {
        {"into a folder that does not exist", "c",
         [](const QDir& d) { return std::deque<QString>{d.filePath(U("missing/glyphs.c"))}; },
         RLIM_INFINITY},
        {"over a folder of that name", "asm",
         [](const QDir& d) {
             EXPECT_TRUE(d.mkpath(U("glyphs.asm")));
             return std::deque<QString>{d.filePath(U("glyphs.asm"))};
         },
         RLIM_INFINITY},
        {"the keys into a folder that does not exist", "bin",
         [](const QDir& d) {
             Write(d.filePath(U("glyphs.bin")), "old glyphs");
             return std::deque<QString>{d.filePath(U("glyphs.bin")),
                                        d.filePath(U("missing/keys.bin"))};
         },
         RLIM_INFINITY},
        {"the keys into the glyph file", "bin",
         [](const QDir& d) {
             return std::deque<QString>{d.filePath(U("glyphs.bin")), d.filePath(U("glyphs.bin"))};
         },
         RLIM_INFINITY},
        // The disk takes the first bytes only: neither old file may be cut short or replaced.
        {"over two files, the disk full after 40 bytes", "bin",
         [](const QDir& d) {
             Write(d.filePath(U("glyphs.bin")), "old glyphs");
             Write(d.filePath(U("keys.bin")), "old keys");
             return std::deque<QString>{d.filePath(U("glyphs.bin")), d.filePath(U("keys.bin"))};
         },
         40},
        // A keys file that nobody, root included, may change: the glyph file stays too.
        {"the keys over an immutable file", "bin",
         [&immutable](const QDir& d) {
             Write(d.filePath(U("glyphs.bin")), "old glyphs");
             Write(d.filePath(U("keys.bin")), "old keys");
             std::string reason;
             immutable = std::make_unique<testing_targets::Immutable>(
                 d.filePath(U("keys.bin")).toStdString(), reason);
             return std::deque<QString>{d.filePath(U("glyphs.bin")), d.filePath(U("keys.bin"))};
         },
         RLIM_INFINITY},
        // The library the glyphs come from is never written over.
        {"over the glyph library", "bin",
         [this](const QDir& d) {
             return std::deque<QString>{Lib("HZK16.dat"), d.filePath(U("keys.bin"))};
         },
         RLIM_INFINITY},
        {"the keys over the glyph library", "bin",
         [this](const QDir& d) {
             return std::deque<QString>{d.filePath(U("glyphs.bin")), Lib("HZK16.dat")};
         },
         RLIM_INFINITY},
        {"over a C file, the disk full after 40 bytes", "c",
         [](const QDir& d) {
             Write(d.filePath(U("glyphs.c")), "/* old */\n");
             return std::deque<QString>{d.filePath(U("glyphs.c"))};
         },
         40},
    };
    ExportDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    test::TypeOver(dialog->txtText, U("中啊。中"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        answers = c.prepare(QDir(folder.path()));
        if (immutable && !immutable->Set()) {
            std::cout << "skipped " << c.name << ": chattr +i needs root and a file system "
                      << "that has it\n";
            immutable.reset();
            continue;
        }
        const auto before = Listing(folder.path());
        const auto libraryBefore = Listing(dir.filePath(QStringLiteral("lib")));
        Choose(dialog->cboFormat, c.format);
        messages.clear();

        rlimit limit{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit saved = limit;
        // Past the limit a write fails with EFBIG instead of ending the process.
        const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
        limit.rlim_cur = c.sizeLimit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        Click(dialog->cmdSave);
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, oldHandler);

        EXPECT_TRUE(answers.empty());
        EXPECT_EQ(Listing(folder.path()), before);  // no stray temporary file either
        EXPECT_EQ(Listing(dir.filePath(QStringLiteral("lib"))), libraryBefore);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].style, platform::kMbIconStop);
        EXPECT_EQ(messages[0].caption, U("导出字符串"));
        EXPECT_TRUE(messages[0].text.startsWith(U("未能保存："))) << messages[0].text.toStdString();
        EXPECT_FALSE(messages[0].detail.isEmpty());
        EXPECT_EQ(test::EnglishWords(messages[0].text, messages[0].detail), QStringList())
            << messages[0].text.toStdString();
        immutable.reset();
    }
}

// The dialog does not wait for a reader that may never come: a FIFO that no program reads
// from is refused at once, and stays a FIFO.
TEST_F(ExportDialogTest, AFifoThatNoProgramReadsIsRefusedAtOnce) {
    ExportDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    test::TypeOver(dialog->txtText, U("中啊"));
    Choose(dialog->cboFormat, "c");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fifo = QDir(folder.path()).filePath(U("glyphs.c"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    answers = {fifo};
    messages.clear();
    Click(dialog->cmdSave);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(U("未能保存："))) << messages[0].text.toStdString();
    EXPECT_EQ(messages[0].text, U("未能保存：无法写入 %1：没有程序在读这个 FIFO").arg(fifo))
        << messages[0].text.toStdString();
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// A text file in either encoding fills the text line, and the dialog's file is the tool's for
// the same file; a file that is not text in its encoding says where, and changes nothing.
TEST_F(ExportDialogTest, LoadsATextFileInItsEncoding) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* encoding;
        const char* text;     // what the text line shows after loading, or nullptr
        const char* message;  // a part of the message, or nullptr
    };
    const Case cases[] = {
        {"UTF-8 with a byte order mark and line breaks",
         QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD\xE5\x95\x8A\r\n\xE3\x80\x82"
                    "A\n"),
         "utf-8", "中啊。A", nullptr},
        {"GB18030 with line breaks",
         QByteArray("\xD6\xD0\xB0\xA1\r\n\xA1\xA3"
                    "A"),
         "gb18030", "中啊。A", nullptr},
        {"GB18030, four bytes for a character outside GBK", QByteArray("\xD6\xD0\x81\x30\x93\x32"),
         "gb18030", "中ő", nullptr},
        {"UTF-8 broken at byte 3", QByteArray("\xE4\xB8\xAD\xFF\xE5\x95\x8A"), "utf-8", nullptr,
         "的内容不是 UTF-8 编码（第 3 字节处出错）；GBK 或 GB18030 的文件请把文本文件编码选为 "
         "GB18030"},
        {"GB18030 read as UTF-8", QByteArray("A\xD6\xD0"), "utf-8", nullptr,
         "的内容不是 UTF-8 编码（第 1 字节处出错）；GBK 或 GB18030 的文件请把文本文件编码选为 "
         "GB18030"},
        {"GB18030 broken at byte 2",
         QByteArray("\xD6\xD0\xFF"
                    "A"),
         "gb18030", nullptr, "的内容不是 GB18030 编码（第 2 字节处出错）"},
        {"GB18030 cut short after byte 2", QByteArray("\xD6\xD0\xB0"), "gb18030", nullptr,
         "的内容不是 GB18030 编码（第 2 字节处出错）"},
    };
    ExportDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    Choose(dialog->cboFormat, "c");
    Choose(dialog->cboIndex, "unicode");  // ő has no GB2312 key
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++run;
        const QString input = dir.filePath(QStringLiteral("text%1.txt").arg(run));
        Write(input, c.bytes);
        test::TypeOver(dialog->txtText, U("。"));
        Choose(dialog->cboEncoding, c.encoding);
        answers = {input};
        messages.clear();
        Click(dialog->cmdLoad);
        EXPECT_TRUE(answers.empty());
        if (c.message != nullptr) {
            EXPECT_EQ(dialog->txtText->text(), U("。"));
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].style, platform::kMbIconStop);
            EXPECT_EQ(messages[0].caption, U("导出字符串"));
            EXPECT_TRUE(messages[0].text.startsWith(U("未能载入文本文件：文件 ")));
            EXPECT_TRUE(messages[0].text.endsWith(U(c.message))) << messages[0].text.toStdString();
            EXPECT_EQ(messages[0].detail, input);
            EXPECT_EQ(test::EnglishWords(messages[0].text, input), QStringList());
            continue;
        }
        EXPECT_TRUE(messages.empty()) << messages[0].text.toStdString();
        EXPECT_EQ(dialog->txtText->text(), U(c.text));
        const QString mine = Out("dialog") + QString::number(run) + QStringLiteral(".out");
        const QString theirs = Out("tool") + QString::number(run) + QStringLiteral(".out");
        answers = {mine};
        Click(dialog->cmdSave);
        QByteArray err;
        ASSERT_EQ(
            RunTool({QStringLiteral("--format"), QStringLiteral("c"), QStringLiteral("--index"),
                     QStringLiteral("unicode"), QStringLiteral("--art"), QStringLiteral("--input"),
                     input, QStringLiteral("--input-encoding"), U(c.encoding),
                     QStringLiteral("--output"), theirs},
                    &err),
            0)
            << err.toStdString();
        EXPECT_FALSE(Read(theirs).isEmpty());
        EXPECT_EQ(FirstDifference(Read(mine), Read(theirs)), "");
    }
    EXPECT_EQ(openDialogs.size(), std::size(cases));
    EXPECT_EQ(fileDialogs.size(), 3u);  // the saves of the three good files
}

// Only a regular file is read: a FIFO would hold the window until someone wrote to it. A
// file that is not there, and a cancelled dialog, change nothing either.
TEST_F(ExportDialogTest, LoadsNothingButARegularFile) {
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        const char* name;
        QString answer;
        const char* message;  // nullptr: none
    };
    const Case cases[] = {
        {"a FIFO", fifo, " 不是普通文件"},
        {"a folder", dir.filePath(QStringLiteral("lib")), " 不是普通文件"},
        {"a file that is not there", dir.filePath(QStringLiteral("gone.txt")), " 不存在"},
        {"the dialog cancelled", QString(), nullptr},
    };
    ExportDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    test::TypeOver(dialog->txtText, U("中"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers = {c.answer};
        messages.clear();
        Click(dialog->cmdLoad);
        EXPECT_EQ(dialog->txtText->text(), U("中"));
        if (c.message == nullptr) {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.endsWith(U(c.message))) << messages[0].text.toStdString();
        EXPECT_EQ(test::EnglishWords(messages[0].text, c.answer), QStringList());
    }
}

}  // namespace
}  // namespace kestrova
