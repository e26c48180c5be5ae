#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "glyph/glyph_library.h"
#include "support/environment.h"
#include "support/library_fixture.h"
#include "window_fixture.h"

namespace kestrova {
namespace {

// The program's folder (this test's own) holds no library; the user's data folder does.
TEST(LibraryFolders, WindowFindsTheLibraryInADataFolder) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const test::EnvironmentVariable dataHome("XDG_DATA_HOME",
                                             QFile::encodeName(home.path()).toStdString());

    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(dataFolder.startsWith(home.path()));
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    DotMatrix glyph = DotMatrix::FromArt("#.#.#\n.#.#.");
    ASSERT_TRUE(test::WriteLibrary(
        QFile::encodeName(QDir(dataFolder).filePath(QStringLiteral("HZK16.dat"))).toStdString(),
        {{{0xB0, 0xA1}, glyph}}));

    std::vector<platform::MessageRequest> messages;
    platform::SetMessageHook([&](const platform::MessageRequest& r) { messages.push_back(r); });
    // The hook goes before `messages` does, also when an assertion ends the test early.
    struct HookReset {
        ~HookReset() { platform::SetMessageHook({}); }
    } hookReset;
    {
        Form1 form;
        form.Load();
        ASSERT_GE(form.libraryFolders.size(), 2);
        EXPECT_EQ(form.libraryFolders.first(),
                  QDir::toNativeSeparators(QApplication::applicationDirPath()));
        EXPECT_TRUE(form.libraryFolders.contains(QDir::toNativeSeparators(dataFolder)));
        form.txtInput->setText(QString::fromUtf8("啊"));
        EXPECT_EQ(form.dots, glyph);
        EXPECT_TRUE(messages.empty());

        // Gone from there too: the message names every folder searched in its details.
        QFile::remove(QDir(dataFolder).filePath(QStringLiteral("HZK16.dat")));
        form.txtInput->setText(QString::fromUtf8("中"));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, QString::fromUtf8("未能找到汉字库，请检查后重试！"));
        EXPECT_TRUE(messages[0].detail.contains(QDir::toNativeSeparators(dataFolder)));
        EXPECT_TRUE(messages[0].detail.contains(form.libraryFolders.first()));
        EXPECT_EQ(form.dots, glyph);
    }
}

}  // namespace
}  // namespace kestrova
