#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <fstream>

#include "glyph/glyph_library.h"
#include "window_fixture.h"

namespace kestrova {
namespace {

// The program's folder (this test's own) holds no library; the user's data folder does.
TEST(LibraryFolders, WindowFindsTheLibraryInADataFolder) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));

    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(dataFolder.startsWith(home.path()));
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    DotMatrix glyph = DotMatrix::FromArt("#.#.#\n.#.#.");
    const GlyphRecord record = PackRecord(glyph);
    std::vector<char> bytes(94 * 94 * 32, 0);
    std::copy(record.begin(), record.end(), bytes.begin() + RecordOffset({0xB0, 0xA1}));
    {
        std::ofstream out(QDir(dataFolder).filePath(QStringLiteral("HZK16.dat")).toStdString(),
                          std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<platform::MessageRequest> messages;
    platform::SetMessageHook([&](const platform::MessageRequest& r) { messages.push_back(r); });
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
    platform::SetMessageHook({});
    if (savedDataHome.isNull()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", savedDataHome);
    }
}

}  // namespace
}  // namespace kestrova
