#include <signal.h>
#include <sys/resource.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "support/glyphs.h"
#include "table_cli/target_fixture.h"
#include "window_fixture.h"

namespace kestrova {
namespace {

const QString kNineAsm = QStringLiteral(
    "DB 0E0H,0FH,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,\r\n"
    "   80H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,01H");

// An active window with a folder of the test's own to save into.
class MenuTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void Extract(const DotMatrix& m) {
        form->dots = m;
        form->RefreshDotGrid();
        Click(form->cmdOK);
    }

    static void Press(QWidget* focus, QKeyCombination key) {
        focus->setFocus();
        QTest::keyClick(focus, key.key(), key.keyboardModifiers());
    }

    QString PathIn(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Every entry under the folder with the bytes of each file: what a failed save must leave.
    static std::map<QString, QByteArray> Listing(const QString& folder) {
        std::map<QString, QByteArray> entries;
        QDir root(folder);
        for (const QFileInfo& info : root.entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                        QDir::System | QDir::NoDotAndDotDot)) {
            QByteArray content = info.isDir() ? QByteArray("<folder>") : QByteArray();
            if (info.isFile()) {
                QFile file(info.filePath());
                EXPECT_TRUE(file.open(QIODevice::ReadOnly));
                content = file.readAll();
            }
            entries[info.fileName()] = content;
        }
        return entries;
    }

    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QTemporaryDir dir;
};

TEST_F(MenuTest, TheMenusTheirItemsAndKeys) {
    struct Item {
        QAction* WindowMenu::*action;
        const char* caption;
        QList<QKeySequence> keys;
    };
    const Item items[] = {
        {&WindowMenu::mnuOpenLibrary, "打开字库(&O)...", {}},
        {&WindowMenu::mnuSave, "保存字模(&S)...", {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {&WindowMenu::mnuExport, "导出字符串(&E)...", {}},
        {&WindowMenu::mnuExit, "退出(&X)", {}},
        {&WindowMenu::mnuUndo, "撤销(&U)", {QKeySequence(Qt::CTRL | Qt::Key_Z)}},
        {&WindowMenu::mnuRedo,
         "重做(&R)",
         {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}},
        {&WindowMenu::mnuCopy, "复制字模(&C)", {}},
        {&WindowMenu::mnuInvert, "反色操作(&N)", {QKeySequence(Qt::CTRL | Qt::Key_I)}},
        {&WindowMenu::mnuShiftLeft, "左移(&L)", {QKeySequence(Qt::ALT | Qt::Key_Left)}},
        {&WindowMenu::mnuShiftRight, "右移(&G)", {QKeySequence(Qt::ALT | Qt::Key_Right)}},
        {&WindowMenu::mnuShiftUp, "上移(&P)", {QKeySequence(Qt::ALT | Qt::Key_Up)}},
        {&WindowMenu::mnuShiftDown, "下移(&D)", {QKeySequence(Qt::ALT | Qt::Key_Down)}},
        {&WindowMenu::mnuReadTable,
         "读入字模(&I)...",
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)}},
        {&WindowMenu::mnuReadOutput, "从输出框读入(&B)", {}},
        {&WindowMenu::mnuAbout, "关于 Kestrova(&A)", {}},
    };
    for (const Item& item : items) {
        QAction* action = form->Menu()->*item.action;
        SCOPED_TRACE(item.caption);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(item.caption));
        EXPECT_EQ(action->shortcuts(), item.keys);
    }
    QStringList titles;
    for (QAction* menu : form->Menu()->mnuBar->actions()) {
        titles << menu->text();
    }
    EXPECT_EQ(titles, QString::fromUtf8("文件(&F) 编辑(&E) 选项(&T) 帮助(&H)").split(' '));
    QStringList options;
    for (QAction* sub : form->Menu()->mnuBar->actions()[2]->menu()->actions()) {
        options << sub->text();
        if (sub->menu() == nullptr) {
            continue;
        }
        for (QAction* choice : sub->menu()->actions()) {
            options << QStringLiteral("  ") + choice->text();
        }
    }
    EXPECT_EQ(options.mid(0, 7),
              QString::fromUtf8("位序(&B)|  高位在前(&M)|  低位在前(&L)|极性(&P)|  亮点为 1(&1)|"
                                "  亮点为 0(&0)|显示屏预设(&Y)")
                  .split('|'));
    const int presets = static_cast<int>(DisplayPresets().size());
    EXPECT_EQ(
        options.mid(7 + presets),
        QString::fromUtf8("点阵大小(&Z)|  12 × 12(&1)|  16 × 16(&2)|  24 × 24(&3)|  32 × 32(&4)|  "
                          "|  半角字符(&H)||字体(&F)...|字体大小和位置(&S)...|汉字也用字体绘制(&D)|"
                          "恢复默认字体(&R)")
            .split('|'));
}

// The access key of a caption: the character after its one "&" that is not "&&"; none when it
// has none or more than one.
std::optional<QChar> AccessKey(const QString& caption) {
    std::optional<QChar> key;
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) {
            continue;
        }
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        if (key) {
            return std::nullopt;
        }
        key = caption[i + 1].toUpper();
    }
    return key;
}

// Every item of every menu, submenus and their items included, has an access key, and no two
// items of one menu share one; the line naming the opened library is no command and has none,
// and an "&" of the file's name is shown as it is.
TEST_F(MenuTest, EveryItemOfEveryMenuHasItsOwnAccessKey) {
    const QString path = dir.filePath(QStringLiteral("R&D HZK16.dat"));
    ASSERT_TRUE(QFile::copy(
        QDir(QString::fromUtf8(KESTROVA_BUILT_LIBRARY_DIR)).filePath(QStringLiteral("HZK16.dat")),
        path));
    ASSERT_TRUE(form->OpenLibrary(path));
    EXPECT_TRUE(form->Menu()->mnuLibrary->text().startsWith(QStringLiteral("R&&D HZK16.dat")));
    int menus = 0;
    std::function<void(QWidget*, const QString&)> check = [&](QWidget* menu, const QString& name) {
        ++menus;
        std::map<QChar, QString> keys;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || action == form->Menu()->mnuLibrary) {
                continue;
            }
            SCOPED_TRACE((name + QStringLiteral(" / ") + action->text()).toStdString());
            const std::optional<QChar> key = AccessKey(action->text());
            ASSERT_TRUE(key.has_value());
            const auto [at, fresh] = keys.emplace(*key, action->text());
            EXPECT_TRUE(fresh) << "the key of " << at->second.toStdString();
            if (action->menu() != nullptr) {
                check(action->menu(), action->text());
            }
        }
    };
    check(form->Menu()->mnuBar, QStringLiteral("menu bar"));
    EXPECT_EQ(menus, 1 + 4 + 4);  // the bar, its menus, and 位序, 极性, 显示屏预设, 点阵大小
}

TEST_F(MenuTest, MenuAccessKeysOpenTheirMenus) {
    // The buttons keep Alt+O, Alt+C, Alt+L and Alt+R (the keyboard tests press them with the
    // menu bar in place); these four open the menus.
    const std::pair<Qt::Key, int> keys[] = {
        {Qt::Key_F, 0}, {Qt::Key_E, 1}, {Qt::Key_T, 2}, {Qt::Key_H, 3}};
    for (const auto& [key, index] : keys) {
        SCOPED_TRACE(index);
        QMenu* menu = form->Menu()->mnuBar->actions()[index]->menu();
        Press(form->txtInput, QKeyCombination(Qt::AltModifier, key));
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        menu->close();
        EXPECT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000));
    }
}

TEST_F(MenuTest, CopyExitAndAbout) {
    Extract(test::kNineDotGlyph);
    QApplication::clipboard()->clear();
    form->Menu()->mnuCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), kNineAsm);

    form->Menu()->mnuAbout->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, QString::fromUtf8("关于 Kestrova"));
    // The text as it reads, without the invisible joiners that keep its phrases whole.
    QString about = messages[0].text;
    about.remove(QChar(0x2060)).replace(QChar(0x00A0), QLatin1Char(' '));
    for (const char* part : {"Kestrova 0.", "MIT", "kestrova-hzk16", "xfonts-base", "gb16st"}) {
        EXPECT_TRUE(about.contains(QString::fromUtf8(part))) << part;
    }
    // Each glyph library with its font and that font's licence, on a line of its own.
    const QStringList lines = about.split(QStringLiteral("\r\n"));
    const std::vector<std::vector<const char*>> libraries = {
        {"HZK16.dat", "gb16st", "ISAS"},
        {"HZK24.dat", "gb24st", "ISAS"},
        {"HZK12.dat", "WenQuanYi", "GPL-2", "字体嵌入例外"},
        {"ASC12.dat", "6x12", "公有领域"},
        {"ASC16.dat", "8x16", "Sony"},
        {"ASC24.dat", "12x24", "Sony"},
    };
    for (const std::vector<const char*>& parts : libraries) {
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& text) {
            return std::all_of(parts.begin(), parts.end(), [&](const char* part) {
                return text.contains(QString::fromUtf8(part));
            });
        });
        EXPECT_NE(line, lines.end()) << parts[0];
    }
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("licences")));

    form->Menu()->mnuExit->trigger();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MenuTest, SaveWritesTheBoxTextAsUtf8WithItsLineEnds) {
    Extract(test::kNineDotGlyph);
    // The person's own note in the box is saved as it stands, in UTF-8.
    form->txtOutput->moveCursor(QTextCursor::End);
    form->txtOutput->insertPlainText(QString::fromUtf8(" ; 字"));
    // Its last line ends with a line break, as its first does.
    const QByteArray expected = (kNineAsm + QString::fromUtf8(" ; 字\r\n")).toUtf8();
    ASSERT_EQ(expected.count("\r\n"), 2);

    // Over a longer file of the same name: the new file holds the table and nothing after it.
    savePath = PathIn("glyph.asm");
    Write(savePath, QByteArray(400, 'x'));
    Press(form->cmdOK, QKeyCombination(Qt::ControlModifier, Qt::Key_S));
    EXPECT_EQ(Read(savePath), expected);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(fileDialogs.size(), 1u);
    const platform::SaveFileRequest& request = fileDialogs[0];
    EXPECT_EQ(request.caption, QString::fromUtf8("保存字模"));
    const QString filters = request.filters.join(';');
    for (const char* pattern : {"*.asm", "*.inc", "*.c", "*.h", "*.txt"}) {
        EXPECT_TRUE(filters.contains(QString::fromUtf8(pattern))) << pattern;
    }
    EXPECT_TRUE(request.selectedFilter.contains(QStringLiteral("*.asm")));
    EXPECT_EQ(request.defaultSuffix, QStringLiteral("asm"));
    EXPECT_EQ(QDir(request.folder), QDir::current());  // the first save of a run

    // A C51 table is offered as C source, in the folder of the last save.
    Click(form->optASM_C51[1]);
    Click(form->cmdOK);
    savePath = PathIn("glyph.c");
    form->Menu()->mnuSave->trigger();
    EXPECT_EQ(Read(savePath), (form->txtOutput->Text() + QStringLiteral("\r\n")).toUtf8());
    EXPECT_TRUE(Read(savePath).startsWith("0xE0,0x0F,"));
    ASSERT_EQ(fileDialogs.size(), 2u);
    EXPECT_TRUE(fileDialogs[1].selectedFilter.contains(QStringLiteral("*.c")));
    EXPECT_EQ(QDir(fileDialogs[1].folder), QDir(dir.path()));
}

// What the chosen path finally names decides how it is written, as for the tools' outputs:
// a FIFO's reader gets the bytes and the FIFO stays, a link stays a link and its target gets
// the table, a device is written where it is.
TEST_F(MenuTest, SaveWritesWhereThePathLeads) {
    namespace targets = testing_targets;
    Extract(test::kNineDotGlyph);
    const QByteArray expected = (kNineAsm + QStringLiteral("\r\n")).toUtf8();
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    const auto at = [&](const char* name) { return folder + "/" + name; };

    {
        SCOPED_TRACE("a FIFO with a reader");
        ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
        targets::FifoReader reader(at("pipe"));
        ASSERT_TRUE(reader.IsOpen());
        savePath = PathIn("pipe");
        form->Menu()->mnuSave->trigger();
        EXPECT_EQ(reader.Finish(), expected.toStdString());
        EXPECT_EQ(targets::Kind(at("pipe")), "fifo");
        EXPECT_TRUE(messages.empty());
    }
    {
        // The window does not wait for a reader that may never come: it says so at once, and
        // the FIFO stays.
        SCOPED_TRACE("a FIFO that no program reads");
        ASSERT_EQ(::mkfifo(at("unread").c_str(), 0600), 0);
        savePath = PathIn("unread");
        form->Menu()->mnuSave->trigger();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].text.indexOf(QString::fromUtf8("：没有程序在读这个 FIFO")), -1)
            << messages[0].text.toStdString();
        EXPECT_EQ(targets::Kind(at("unread")), "fifo");
        messages.clear();
        ::unlink(at("unread").c_str());
    }
    {
        SCOPED_TRACE("a link to a file, and a link to that link");
        Write(PathIn("glyph.asm"), "DB 00H ; old\r\n");
        ASSERT_EQ(::symlink("glyph.asm", at("link.asm").c_str()), 0);
        ASSERT_EQ(::symlink("link.asm", at("link2.asm").c_str()), 0);
        for (const char* link : {"link.asm", "link2.asm"}) {
            SCOPED_TRACE(link);
            Write(PathIn("glyph.asm"), "DB 00H ; old\r\n");
            savePath = PathIn(link);
            form->Menu()->mnuSave->trigger();
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(Read(PathIn("glyph.asm")), expected);
        }
        EXPECT_EQ(targets::Kind(at("link.asm")), "link -> glyph.asm");
        EXPECT_EQ(targets::Kind(at("link2.asm")), "link -> link.asm");
        EXPECT_EQ(targets::Kind(at("glyph.asm")).substr(0, 5), "file ");
    }
    // Nothing was left beside the targets.
    QStringList names =
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    EXPECT_EQ(names.join(' '), QStringLiteral("glyph.asm link.asm link2.asm pipe"));
}

// A device is written where it is and stays: one that takes the table, and one that refuses
// every write, whose failure is shown as any failed save is.
TEST_F(MenuTest, SaveWritesIntoADevice) {
    namespace targets = testing_targets;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    std::string reason;
    if (!targets::MakeNullDevice(folder + "/null", reason) ||
        !targets::MakeFullDevice(folder + "/full", reason)) {
        GTEST_SKIP() << "a device node needs root: " << reason;
    }
    Extract(test::kNineDotGlyph);
    savePath = PathIn("null");
    form->Menu()->mnuSave->trigger();
    EXPECT_TRUE(messages.empty()) << messages[0].text.toStdString();

    savePath = PathIn("full");
    form->Menu()->mnuSave->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].style, platform::kMbIconStop);
    EXPECT_EQ(messages[0].caption, QString::fromUtf8("保存字模"));
    EXPECT_TRUE(messages[0].text.startsWith(QString::fromUtf8("未能保存字模：")));
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("No space left on device")))
        << messages[0].text.toStdString();
    EXPECT_EQ(messages[0].detail, savePath);

    EXPECT_EQ(targets::Kind(folder + "/null"), "chardev 1:3");
    EXPECT_EQ(targets::Kind(folder + "/full"), "chardev 1:7");
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("full"), QStringLiteral("null")}));
}

// The file is of the type chosen in the dialog: a name typed without a suffix gets that of
// the filter chosen, whatever the table's syntax offered first; a suffix typed stays.
TEST_F(MenuTest, SaveWritesTheTypeChosen) {
    Extract(test::kNineDotGlyph);
    platform::SaveFileAnswer answer;
    platform::SetFileDialogHook([&](const platform::SaveFileRequest& r) {
        fileDialogs.push_back(r);
        return answer;
    });
    struct Case {
        const char* typed;
        const char* filter;  // the pattern that picks it among the dialog's filters; "": as offered
        const char* written;
    };
    const Case cases[] = {
        {"t1", "", "t1.asm"},          {"t2", "*.txt", "t2.txt"},        {"t3", "*.c ", "t3.c"},
        {"t4.inc", "*.txt", "t4.inc"}, {"t5.table", "*.c ", "t5.table"},
    };
    // The dialog's filters, as the window offers them (a cancelled dialog).
    form->Menu()->mnuSave->trigger();
    ASSERT_EQ(fileDialogs.size(), 1u);
    const QStringList filters = fileDialogs[0].filters;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        answer = {PathIn(c.typed), QString()};
        if (*c.filter != '\0') {
            const auto chosen = std::find_if(filters.begin(), filters.end(), [&](const QString& f) {
                return (f + QLatin1Char(' ')).contains(QString::fromUtf8(c.filter));
            });
            ASSERT_NE(chosen, filters.end());
            answer.filter = *chosen;
        }
        form->Menu()->mnuSave->trigger();
        EXPECT_TRUE(messages.empty()) << messages[0].text.toStdString();
        EXPECT_EQ(Read(PathIn(c.written)), (kNineAsm + QStringLiteral("\r\n")).toUtf8());
    }
    QStringList names;
    for (const auto& [name, bytes] : Listing(dir.path())) {
        names << name;
    }
    EXPECT_EQ(names.join(' '), QStringLiteral("t1.asm t2.txt t3.c t4.inc t5.table"));
}

// The dialog itself, as the user works it: the type chosen in its list and a name typed
// without a suffix give a file of that type.
TEST_F(MenuTest, TheSaveDialogAddsTheSuffixOfTheTypeChosen) {
    Extract(test::kNineDotGlyph);
    platform::SetFileDialogHook({});  // the real dialog
    bool driven = false;
    QTimer::singleShot(0, form.get(), [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(dir.path());
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(types, nullptr);
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(types->currentText().contains(QStringLiteral("*.asm")));
        // Down twice: 文本文件 (*.txt), the last of the three.
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Down);
        QTest::keyClick(types, Qt::Key_Down);
        ASSERT_TRUE(types->currentText().contains(QStringLiteral("*.txt")));
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("t2"));
        QTest::keyClick(name, Qt::Key_Return);
        driven = true;
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    form->Menu()->mnuSave->trigger();
    EXPECT_TRUE(driven);
    EXPECT_TRUE(messages.empty()) << messages[0].text.toStdString();
    QStringList names;
    for (const auto& [entry, bytes] : Listing(dir.path())) {
        names << entry;
    }
    EXPECT_EQ(names, QStringList{QStringLiteral("t2.txt")});
}

// An empty output box is nothing to save: a message says so, and no dialog or file follows.
TEST_F(MenuTest, SavingAnEmptyBoxSaysSoAndWritesNothing) {
    for (const char* text : {"", "  \r\n"}) {
        SCOPED_TRACE(text);
        messages.clear();
        fileDialogs.clear();
        form->txtOutput->SetText(QString::fromUtf8(text));
        savePath = PathIn("empty.asm");
        form->Menu()->mnuSave->trigger();
        EXPECT_TRUE(fileDialogs.empty());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text,
                  QString::fromUtf8("输出框中没有字模可保存：请先按“提取字模”。"));
        EXPECT_EQ(messages[0].caption, QString::fromUtf8("保存字模"));
        EXPECT_TRUE(Listing(dir.path()).empty());
    }
}

TEST_F(MenuTest, CancellingTheDialogWritesNothing) {
    Extract(test::kNineDotGlyph);
    savePath.clear();
    form->Menu()->mnuSave->trigger();
    EXPECT_EQ(fileDialogs.size(), 1u);
    EXPECT_TRUE(Listing(dir.path()).empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(MenuTest, SaveShortcutFromEveryFocus) {
    Extract(test::kNineDotGlyph);
    QTest::keyClicks(form->txtInput, QStringLiteral("A"));  // enables the font options
    savePath.clear();
    QWidget* focuses[] = {form->txtInput,   form->txtOutput, form->cmdOK,
                          form->optMode[0], form->chkWH,     form->optColor[4]};
    for (QWidget* focus : focuses) {
        SCOPED_TRACE(focus->objectName().toStdString());
        const std::size_t before = fileDialogs.size();
        Press(focus, QKeyCombination(Qt::ControlModifier, Qt::Key_S));
        EXPECT_EQ(fileDialogs.size(), before + 1);
    }
}

// Each failure leaves the folder as it was, a file that was there included, and tells the
// user which file was not saved.
TEST_F(MenuTest, AFailedSaveChangesNothing) {
    struct Case {
        const char* name;
        std::function<QString(const QDir&)> prepare;  // returns the path the dialog answers
        rlim_t sizeLimit;                             // RLIM_INFINITY: none
    };
    const Case cases[] = {
        {"into a folder that does not exist",
         [](const QDir& folder) { return folder.filePath(QStringLiteral("missing/glyph.asm")); },
         RLIM_INFINITY},
        // As the tools refuse it: the link would be replaced by a file, or a file made where
        // it points.
        {"through a link that leads nowhere",
         [](const QDir& folder) {
             EXPECT_EQ(
                 ::symlink(
                     "gone/glyph.asm",
                     QFile::encodeName(folder.filePath(QStringLiteral("glyph.asm"))).constData()),
                 0);
             return folder.filePath(QStringLiteral("glyph.asm"));
         },
         RLIM_INFINITY},
        {"over a folder of that name",
         [](const QDir& folder) {
             EXPECT_TRUE(folder.mkpath(QStringLiteral("glyph.asm")));
             Write(folder.filePath(QStringLiteral("glyph.asm/inside.txt")), "kept");
             return folder.filePath(QStringLiteral("glyph.asm"));
         },
         RLIM_INFINITY},
        // The disk takes the first bytes only: the old file must not be cut short.
        {"over a file, the disk full after 16 bytes",
         [](const QDir& folder) {
             Write(folder.filePath(QStringLiteral("glyph.asm")), "DB 00H ; old\r\n");
             return folder.filePath(QStringLiteral("glyph.asm"));
         },
         16},
    };
    Extract(test::kNineDotGlyph);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        savePath = c.prepare(QDir(folder.path()));
        const auto before = Listing(folder.path());
        messages.clear();

        rlimit limit{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit saved = limit;
        // Past the limit a write fails with EFBIG instead of ending the process.
        const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
        limit.rlim_cur = c.sizeLimit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        form->Menu()->mnuSave->trigger();
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, oldHandler);

        EXPECT_EQ(Listing(folder.path()), before);  // no stray temporary file either
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].style, platform::kMbIconStop);
        EXPECT_EQ(messages[0].caption, QString::fromUtf8("保存字模"));
        EXPECT_TRUE(messages[0].text.startsWith(QString::fromUtf8("未能保存字模")));
        // The file's name, and where the dangling link leads.
        const QString names = savePath + QLatin1Char('\n') +
                              QDir(folder.path()).filePath(QStringLiteral("gone/glyph.asm"));
        EXPECT_EQ(test::EnglishWords(messages[0].text, names), QStringList())
            << messages[0].text.toStdString();
        EXPECT_EQ(messages[0].detail, savePath);
    }
}

// The presets by their short names, with the layout each one must set.
struct PresetCase {
    const char* shortName;
    int scanMode;
    int bitOrder;  // index in the bit order menu: 0 高位在前, 1 低位在前
    int polarity;  // 0 亮点为 1, 1 亮点为 0
};
const PresetCase kPresetCases[] = {{"hzk16", 0, 0, 0}, {"ssd1306", 5, 1, 0}};

std::size_t PresetIndex(const char* shortName) {
    const DisplayPreset* preset = FindPreset(shortName);
    EXPECT_NE(preset, nullptr) << shortName;
    return static_cast<std::size_t>(preset - DisplayPresets().data());
}

class PresetTest : public MenuTest {
  protected:
    // The presets checked in the menu, by short name.
    QStringList CheckedPresets() const {
        QStringList names;
        for (std::size_t i = 0; i < form->Menu()->mnuPreset.size(); ++i) {
            if (form->Menu()->mnuPreset[i]->isChecked()) {
                names << QString::fromUtf8(DisplayPresets()[i].shortName);
            }
        }
        return names;
    }

    void ExpectLayout(int scanMode, int bitOrder, int polarity) {
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(form->optMode[static_cast<std::size_t>(i)]->isChecked(), i == scanMode);
        }
        EXPECT_TRUE(form->Menu()->mnuBitOrder[static_cast<std::size_t>(bitOrder)]->isChecked());
        EXPECT_FALSE(
            form->Menu()->mnuBitOrder[static_cast<std::size_t>(1 - bitOrder)]->isChecked());
        EXPECT_TRUE(form->Menu()->mnuPolarity[static_cast<std::size_t>(polarity)]->isChecked());
        EXPECT_FALSE(
            form->Menu()->mnuPolarity[static_cast<std::size_t>(1 - polarity)]->isChecked());
    }
};

TEST_F(PresetTest, EveryRunStartsWithTodaysLayoutAndItsPreset) {
    ExpectLayout(0, 0, 0);
    EXPECT_EQ(CheckedPresets(), QStringList{QStringLiteral("hzk16")});
}

TEST_F(PresetTest, APresetSetsItsLayout) {
    // Each from each other one, so that every part of the layout has to change.
    for (const PresetCase& from : kPresetCases) {
        for (const PresetCase& to : kPresetCases) {
            SCOPED_TRACE(std::string(from.shortName) + " to " + to.shortName);
            form->Menu()->mnuPreset[PresetIndex(from.shortName)]->trigger();
            form->Menu()->mnuPreset[PresetIndex(to.shortName)]->trigger();
            ExpectLayout(to.scanMode, to.bitOrder, to.polarity);
            EXPECT_EQ(CheckedPresets(), QStringList{QString::fromUtf8(to.shortName)});
        }
    }
}

TEST_F(PresetTest, AChangeByHandUnchecksThePreset) {
    struct Change {
        const char* name;
        std::function<void()> change;
        std::function<void()> back;
    };
    const Change changes[] = {
        {"scan mode", [&] { Click(form->optMode[2]); }, [] {}},
        {"bit order", [&] { form->Menu()->mnuBitOrder[0]->trigger(); },
         [&] { form->Menu()->mnuBitOrder[1]->trigger(); }},
        {"polarity", [&] { form->Menu()->mnuPolarity[1]->trigger(); },
         [&] { form->Menu()->mnuPolarity[0]->trigger(); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        form->Menu()->mnuPreset[PresetIndex("ssd1306")]->trigger();
        ASSERT_EQ(CheckedPresets(), QStringList{QStringLiteral("ssd1306")});
        c.change();
        EXPECT_EQ(CheckedPresets(), QStringList());
        // Choosing the same again by hand brings the preset's layout back, and its check.
        c.back();
        if (c.name == std::string("scan mode")) {
            Click(form->optMode[5]);
        }
        EXPECT_EQ(CheckedPresets(), QStringList{QStringLiteral("ssd1306")});
    }
}

// The nine-dot example under each preset and with the bit order and polarity chosen by hand;
// the bytes are worked out by hand from the picture of the glyph.
TEST_F(PresetTest, TheExtractWritesTheChosenLayout) {
    const QString zeros14 = QStringLiteral("0x00,").repeated(14);
    const QString ffs14 = QStringLiteral("0FFH,").repeated(14);
    struct Case {
        const char* name;
        const char* preset;  // nullptr: the start-up layout
        int bitOrder;        // -1: as the preset leaves it
        int polarity;
        int syntax;  // 0 ASM, 1 C51
        QString table;
    };
    const Case cases[] = {
        {"hzk16, ASM", "hzk16", -1, -1, 0, kNineAsm},
        // Columns of eight dots, upper page then lower page, the top dot in bit 0.
        {"ssd1306, C51", "ssd1306", -1, -1, 1,
         QStringLiteral("0x01,0x01,0x01,") + QStringLiteral("0x00,").repeated(9) +
             QStringLiteral("0x01,0x01,0x01,0x01,\r\n0x01,") + zeros14 + QStringLiteral("0x80")},
        {"rows, first dot in bit 0, C51", nullptr, 1, -1, 1,
         QStringLiteral("0x07,0xF0,") + zeros14 + QStringLiteral("\r\n0x01,") + zeros14 +
             QStringLiteral("0x80")},
        {"rows, lit dot 0, ASM", nullptr, -1, 1, 0,
         QStringLiteral("DB 1FH,0F0H,") + ffs14 + QStringLiteral("\r\n   7FH,") + ffs14 +
             QStringLiteral("0FEH")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->Menu()->mnuPreset[PresetIndex(c.preset != nullptr ? c.preset : "hzk16")]->trigger();
        if (c.bitOrder >= 0) {
            form->Menu()->mnuBitOrder[static_cast<std::size_t>(c.bitOrder)]->trigger();
        }
        if (c.polarity >= 0) {
            form->Menu()->mnuPolarity[static_cast<std::size_t>(c.polarity)]->trigger();
        }
        Click(form->optASM_C51[static_cast<std::size_t>(c.syntax)]);
        Extract(test::kNineDotGlyph);
        EXPECT_EQ(form->txtOutput->Text(), c.table);
    }
}

}  // namespace
}  // namespace kestrova
