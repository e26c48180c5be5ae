// Broken libraries and awkward characters, each typed into a window where the user has
// already made something: a loaded glyph with an edited dot, and its table.

#include <sys/stat.h>

#include <QFile>
#include <functional>
#include <memory>

#include "hardening_fixture.h"
#include "platform/gdi.h"

namespace kestrova {
namespace {

const QString kNotFound = QString::fromUtf8("未能找到汉字库，请检查后重试！");

// The real file operations, with a change made to the library after the existence test and
// before the first read.
class ChangedBeforeRead : public LibraryFiles {
  public:
    explicit ChangedBeforeRead(std::function<void(const QString&)> change)
        : change_(std::move(change)) {}

    ReadResult ReadRecord(const std::string& path, std::int64_t offset,
                          GlyphRecord& buffer) const override {
        if (change_) {
            const auto change = std::move(change_);
            change_ = nullptr;
            change(QString::fromStdString(path));
        }
        return LibraryFiles::ReadRecord(path, offset, buffer);
    }

  private:
    mutable std::function<void(const QString&)> change_;
};

enum class Outcome {
    Loads,    // the dots become `glyph`
    Keeps,    // the dots stay as the user left them
    Samples,  // the dots come from the canvas
};

struct BadInput {
    const char* name;
    // Arranges the library in the case's own folder, which the window already searches.
    std::function<void(const QString& folder, Form1& form, std::unique_ptr<LibraryFiles>& files)>
        arrange;
    QString input{};
    bool paste = false;  // pasted, else typed
    QString kept{};      // what the input box holds afterwards
    bool singleBytePolicy = false;
    Outcome outcome = Outcome::Keeps;
    DotMatrix glyph{};
    int messageStyle = 0;  // 0: no message
    QString messageStart{};
};

QString LibraryIn(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("HZK16.dat"));
}

void FullLibrary(const QString& folder, Form1&, std::unique_ptr<LibraryFiles>&) {
    WriteBytes(LibraryIn(folder), LibraryBytes());
}

auto LibraryOf(QByteArray bytes) {
    return [bytes](const QString& folder, Form1&, std::unique_ptr<LibraryFiles>&) {
        WriteBytes(LibraryIn(folder), bytes);
    };
}

// A full library that something changes just before the first read.
auto ChangedLibrary(std::function<void(const QString& path)> change) {
    return [change](const QString& folder, Form1& form, std::unique_ptr<LibraryFiles>& files) {
        WriteBytes(LibraryIn(folder), LibraryBytes());
        files = std::make_unique<ChangedBeforeRead>(change);
        form.libraryFiles = files.get();
    };
}

QString Repeated(const QString& first, const QString& rest, int total) {
    QString text = first;
    while (text.size() < total) {
        text += rest;
    }
    return text;
}

const QString kAh = QString::fromUtf8("啊");
const QString kEmoji = QString::fromUtf8("😀");

std::vector<BadInput> Cases() {
    const QByteArray shortRecord = QByteArray(32 * kRecordAh, '\0') + QByteArray(17, '\xFF');
    return {
        {.name = "library empty",
         .arrange = LibraryOf({}),
         .input = kAh,
         .kept = kAh,
         .outcome = Outcome::Loads,
         .glyph = DotMatrix()},
        {.name = "library 1 byte long",
         .arrange = LibraryOf(QByteArray(1, '\xFF')),
         .input = QStringLiteral("\u3000"),
         .kept = QStringLiteral("\u3000"),
         .outcome = Outcome::Loads,
         .glyph = TopRows(LitGlyph(), 0, true)},
        {.name = "library 32 x k + 17 bytes, the record cut off",
         .arrange = LibraryOf(shortRecord),
         .input = kAh,
         .kept = kAh,
         .outcome = Outcome::Loads,
         .glyph = TopRows(LitGlyph(), 8, true)},
        {.name = "library 32 x k + 17 bytes, a record beyond its end",
         .arrange = LibraryOf(shortRecord),
         .input = QString::fromUtf8("齄"),
         .kept = QString::fromUtf8("齄"),
         .outcome = Outcome::Loads,
         .glyph = DotMatrix()},
        {.name = "library a directory",
         .arrange =
             [](const QString& folder, Form1&, std::unique_ptr<LibraryFiles>&) {
                 QDir(folder).mkdir(QStringLiteral("HZK16.dat"));
             },
         .input = kAh,
         .kept = kAh,
         .outcome = Outcome::Keeps,
         .messageStyle = platform::kMbIconStop,
         .messageStart = kNotFound},
        {.name = "library a broken symbolic link",
         .arrange =
             [](const QString& folder, Form1&, std::unique_ptr<LibraryFiles>&) {
                 QFile::link(QDir(folder).filePath(QStringLiteral("gone.dat")), LibraryIn(folder));
             },
         .input = kAh,
         .kept = kAh,
         .outcome = Outcome::Keeps,
         .messageStyle = platform::kMbIconStop,
         .messageStart = kNotFound},
        {.name = "library a symbolic link to a directory",
         .arrange =
             [](const QString& folder, Form1&, std::unique_ptr<LibraryFiles>&) {
                 QDir(folder).mkdir(QStringLiteral("elsewhere"));
                 QFile::link(QDir(folder).filePath(QStringLiteral("elsewhere")), LibraryIn(folder));
             },
         .input = kAh,
         .kept = kAh,
         .outcome = Outcome::Keeps,
         .messageStyle = platform::kMbIconStop,
         .messageStart = kNotFound},
        // Opening a pipe for reading would wait for a writer: it must not be taken for a file.
        {.name = "library a named pipe",
         .arrange =
             [](const QString& folder, Form1&, std::unique_ptr<LibraryFiles>&) {
                 ::mkfifo(LibraryIn(folder).toLocal8Bit().constData(), 0600);
             },
         .input = kAh,
         .kept = kAh,
         .outcome = Outcome::Keeps,
         .messageStyle = platform::kMbIconStop,
         .messageStart = kNotFound},
        {.name = "library a symbolic link to a library",
         .arrange =
             [](const QString& folder, Form1&, std::unique_ptr<LibraryFiles>&) {
                 const QString target = QDir(folder).filePath(QStringLiteral("real.dat"));
                 WriteBytes(target, LibraryBytes());
                 QFile::link(target, LibraryIn(folder));
             },
         .input = kAh,
         .kept = kAh,
         .outcome = Outcome::Loads,
         .glyph = CheckerGlyph()},
        {.name = "library in a folder with non-ASCII characters",
         .arrange =
             [](const QString& folder, Form1& form, std::unique_ptr<LibraryFiles>&) {
                 const QString named = QDir(folder).filePath(QString::fromUtf8("字库 Ünïcode ☃"));
                 QDir().mkpath(named);
                 WriteBytes(LibraryIn(named), LibraryBytes());
                 form.libraryFolders = {named};
             },
         .input = kAh,
         .kept = kAh,
         .outcome = Outcome::Loads,
         .glyph = CheckerGlyph()},
        {.name = "library removed between the existence test and the read",
         .arrange = ChangedLibrary([](const QString& path) { QFile::remove(path); }),
         .input = kAh,
         .kept = kAh,
         .outcome = Outcome::Keeps,
         .messageStyle = platform::kMbIconInformation,
         .messageStart = QString::fromUtf8("错误代号:2\r\n\r\n错误描述:")},
        {.name = "library replaced by a directory between the existence test and the read",
         .arrange = ChangedLibrary([](const QString& path) {
             QFile::remove(path);
             QDir().mkdir(path);
         }),
         .input = kAh,
         .kept = kAh,
         .outcome = Outcome::Keeps,
         .messageStyle = platform::kMbIconInformation,
         .messageStart = QString::fromUtf8("错误代号:21\r\n\r\n错误描述:")},
        {.name = "library replaced by a short file between the existence test and the read",
         .arrange =
             ChangedLibrary([](const QString& path) { WriteBytes(path, QByteArray(17, '\xFF')); }),
         .input = kAh,
         .kept = kAh,
         .outcome = Outcome::Loads,
         .glyph = DotMatrix()},
        // Characters that code page 936 cannot hold: one whose East Asian width is wide takes
        // the double-byte policy, a narrow one the single-byte policy.
        {.name = "an emoji",
         .arrange = FullLibrary,
         .input = kEmoji,
         .kept = kEmoji,
         .outcome = Outcome::Samples},
        {.name = "a CJK Extension B character",
         .arrange = FullLibrary,
         .input = QString::fromUtf8("𠀀"),
         .kept = QString::fromUtf8("𠀀"),
         .outcome = Outcome::Samples},
        {.name = "a Thai letter",
         .arrange = FullLibrary,
         .input = QString::fromUtf8("ก"),
         .kept = QString::fromUtf8("ก"),
         .singleBytePolicy = true,
         .outcome = Outcome::Samples},
        {.name = "a combining sequence, typed",
         .arrange = FullLibrary,
         .input = QString::fromUtf8("e\u0301"),
         .kept = QStringLiteral("e"),
         .singleBytePolicy = true,
         .outcome = Outcome::Samples},
        {.name = "a combining sequence, pasted",
         .arrange = FullLibrary,
         .input = QString::fromUtf8("e\u0301"),
         .paste = true,
         .kept = QStringLiteral("e"),
         .singleBytePolicy = true,
         .outcome = Outcome::Samples},
        {.name = "a lone combining mark",
         .arrange = FullLibrary,
         .input = QString::fromUtf8("\u0301"),
         .kept = QString::fromUtf8("\u0301"),
         .singleBytePolicy = true,
         .outcome = Outcome::Samples},
        // Its record address by the GB2312 formula is another character's record, which
        // holds an all-lit glyph here.
        {.name = "a GBK character outside GB2312",
         .arrange = FullLibrary,
         .input = QString::fromUtf8("癅"),
         .kept = QString::fromUtf8("癅"),
         .outcome = Outcome::Samples,
         .glyph = LitGlyph()},
        {.name = "a GBK character outside GB2312, library missing",
         .arrange = [](const QString&, Form1&, std::unique_ptr<LibraryFiles>&) {},
         .input = QString::fromUtf8("丂"),
         .kept = QString::fromUtf8("丂"),
         .outcome = Outcome::Samples},
        {.name = "a paste of 10,000 characters",
         .arrange = FullLibrary,
         .input = Repeated(kAh, QString::fromUtf8("中😀e\u0301x"), 10000),
         .paste = true,
         .kept = kAh,
         .outcome = Outcome::Loads,
         .glyph = CheckerGlyph()},
        {.name = "a paste of 10,000 characters, library missing",
         .arrange = [](const QString&, Form1&, std::unique_ptr<LibraryFiles>&) {},
         .input = Repeated(kAh, QString::fromUtf8("中"), 10000),
         .paste = true,
         .kept = kAh,
         .outcome = Outcome::Keeps,
         .messageStyle = platform::kMbIconStop,
         .messageStart = kNotFound},
        {.name = "a paste of 10,000 emoji",
         .arrange = FullLibrary,
         .input = Repeated(kEmoji, kEmoji, 10000),
         .paste = true,
         .kept = kEmoji,
         .outcome = Outcome::Samples},
    };
}

using BadInputTest = HardeningTest;

TEST_F(BadInputTest, EachCaseBehavesSoundlyAndLosesNothing) {
    const QString good = Folder(QStringLiteral("good"));
    ASSERT_TRUE(WriteBytes(LibraryIn(good), LibraryBytes()));
    int caseNumber = 0;
    for (const BadInput& c : Cases()) {
        SCOPED_TRACE(c.name);
        form = std::make_unique<Form1>();
        form->Load();
        // What the user made: a library glyph with one dot toggled, and its table.
        form->libraryFolders = {good};
        Type(QString::fromUtf8("中"));
        ASSERT_EQ(form->dots, FrameGlyph());
        Click(form->picFrame, Qt::LeftButton, CellCentre(5, 5));
        Click(form->cmdOK);
        const DotMatrix made = form->dots;
        ASSERT_TRUE(made.Get(5, 5));
        const QString table = form->txtOutput->Text();

        const QString folder = Folder(QStringLiteral("case-%1").arg(++caseNumber));
        form->libraryFolders = {folder};
        std::unique_ptr<LibraryFiles> files;
        c.arrange(folder, *form, files);
        messages.clear();
        const int loadsBefore = form->glyphLoads;
        if (c.paste) {
            Paste(c.input);
        } else {
            Type(c.input);
        }

        EXPECT_EQ(form->txtInput->text(), c.kept);
        EXPECT_EQ(form->chkWH->isEnabled(), c.singleBytePolicy);
        EXPECT_EQ(form->chkWH->isChecked(), c.singleBytePolicy);
        const int loads = form->glyphLoads - loadsBefore;
        EXPECT_GE(loads, 1);
        EXPECT_LE(loads, 4);  // one keystroke, however much was pasted
        if (c.messageStyle == 0) {
            EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].style, c.messageStyle);
            EXPECT_TRUE(messages[0].text.startsWith(c.messageStart))
                << messages[0].text.toStdString();
        }
        switch (c.outcome) {
            case Outcome::Loads:
                EXPECT_EQ(form->dots, c.glyph) << form->dots.ToArt();
                break;
            case Outcome::Keeps:
                EXPECT_EQ(form->dots, made) << form->dots.ToArt();
                break;
            case Outcome::Samples:
                EXPECT_NE(form->dots, made);
                if (c.glyph.LitCount() > 0) {
                    EXPECT_NE(form->dots, c.glyph);  // not the record the formula points at
                }
                break;
        }
        EXPECT_TRUE(GridShowsDots());
        EXPECT_EQ(form->txtOutput->Text(), table);  // the table the user made is still there
        EXPECT_EQ(platform::LiveFontCount(), 1);
        EXPECT_EQ(OpenModalBox(), "");

        form.reset();
        EXPECT_EQ(platform::LiveFontCount(), 0);
    }
}

}  // namespace
}  // namespace kestrova
