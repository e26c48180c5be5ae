// What a person meets when trying the window: retyping the character, the first keystroke,
// Qt's own texts, and how the check boxes and option buttons are drawn.

#include <QClipboard>
#include <QGroupBox>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <functional>

#include "window/qt_translations.h"
#include "window_fixture.h"

namespace kestrova {
namespace {

class UserTripTest : public WindowTest {
  protected:
    // Types text into the input box as a key press does, at the box's cursor and selection.
    void Type(const QString& text) {
        QTest::sendKeyEvent(QTest::Click, form->txtInput, Qt::Key_unknown, text, Qt::NoModifier);
    }

    // Puts the cursor in the box: on the character selected, behind it or in front of it.
    enum class At { Selection, End, Home };
    void PlaceCursor(At at) {
        form->txtInput->setFocus();
        switch (at) {
            case At::Selection:
                form->txtInput->selectAll();
                break;
            case At::End:
                form->txtInput->deselect();
                form->txtInput->end(false);
                break;
            case At::Home:
                form->txtInput->deselect();
                form->txtInput->home(false);
                break;
        }
    }
};

// Replacing the character by the user is a change, also with the same character: the
// animation stops, " 粗体" is checked again for a Latin character, and the glyph is read anew,
// so that the dot edits are gone. A keystroke the full box refuses, and an edit made in code
// that leaves the text as it was, keep everything.
TEST_F(UserTripTest, RetypingTheCharacterReloadsItARefusedKeystrokeDoesNot) {
    struct Case {
        const char* name;
        std::function<void()> edit;
        bool stopsAnimation;
        bool reloads;
    };
    const Case cases[] = {
        {"same character typed over the selection",
         [this] {
             PlaceCursor(At::Selection);
             Type(QStringLiteral("A"));
         },
         true, true},
        {"same character pasted over the selection",
         [this] {
             QApplication::clipboard()->setText(QStringLiteral("A"));
             PlaceCursor(At::Selection);
             form->txtInput->paste();
         },
         true, true},
        {"same character and more pasted over the selection",
         [this] {
             QApplication::clipboard()->setText(QStringLiteral("AB"));
             PlaceCursor(At::Selection);
             form->txtInput->paste();
         },
         true, true},
        {"same character typed in front of it",
         [this] {
             PlaceCursor(At::Home);
             Type(QStringLiteral("A"));
         },
         true, true},
        {"character deleted",
         [this] {
             PlaceCursor(At::Selection);
             QTest::keyClick(form->txtInput, Qt::Key_Backspace);
         },
         true, false},
        {"second character typed behind it",
         [this] {
             PlaceCursor(At::End);
             Type(QStringLiteral("B"));
         },
         false, false},
        {"same character typed behind it",
         [this] {
             PlaceCursor(At::End);
             Type(QStringLiteral("A"));
         },
         false, false},
        {"characters pasted behind it",
         [this] {
             QApplication::clipboard()->setText(QStringLiteral("AB"));
             PlaceCursor(At::End);
             form->txtInput->paste();
         },
         false, false},
        {"half a surrogate pair pasted in front of it",
         [this] {
             QApplication::clipboard()->setText(QString(QChar(0xD83D)));
             PlaceCursor(At::Home);
             form->txtInput->paste();
         },
         false, false},
        {"same text set in code", [this] { form->txtInput->setText(QStringLiteral("A")); }, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->txtInput->clear();
        PlaceCursor(At::Selection);
        Type(QStringLiteral("A"));
        const DotMatrix glyph = form->dots;
        ASSERT_NE(glyph, DotMatrix());
        form->chkBold->setChecked(false);  // the user's own choice, which retyping undoes
        Click(form->picFrame, Qt::LeftButton, CellCentre(0, 0));
        const DotMatrix edited = form->dots;
        ASSERT_NE(edited.Get(0, 0), glyph.Get(0, 0));
        Click(form->CmdLook);
        form->Timer1_Timer();
        ASSERT_TRUE(form->Timer1->isActive());
        form->glyphLoads = 0;

        c.edit();

        EXPECT_EQ(form->Timer1->isActive(), !c.stopsAnimation);
        EXPECT_EQ(form->glyphLoads > 0, c.reloads);
        EXPECT_EQ(form->chkBold->isChecked(), c.reloads);
        EXPECT_EQ(form->dots, c.reloads ? glyph : edited);
        if (c.reloads) {
            EXPECT_EQ(form->txtInput->text(), QStringLiteral("A"));
            EXPECT_TRUE(GridShowsDots());
        }
    }
}

// The first keystroke after start-up lands in the input box.
TEST_F(UserTripTest, TheInputBoxHasTheFocusAtStartUp) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(QApplication::focusWidget(), form->txtInput);
    QTest::keyClick(form->windowHandle(), Qt::Key_K);
    EXPECT_EQ(form->txtInput->text(), QStringLiteral("k"));
    EXPECT_TRUE(form->chkWH->isChecked());  // the change handler ran
}

// Qt's translations for the time of one test: installed at the start, removed at the end,
// also when an assertion fails.
class QtTranslations {
  public:
    QtTranslations() : translator_(InstallQtTranslations()) {}
    ~QtTranslations() {
        if (translator_ != nullptr) {
            QCoreApplication::removeTranslator(translator_);
            delete translator_;
        }
    }
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    bool Installed() const { return translator_ != nullptr; }

  private:
    QTranslator* translator_;
};

// The message box that tells of a missing glyph library, as the user sees it: Qt's buttons in
// Chinese, and the folders searched behind the details button.
TEST_F(UserTripTest, TheNotFoundBoxSpeaksChineseAndListsTheSearchedFolders) {
    const QtTranslations translations;
    ASSERT_TRUE(translations.Installed()) << "qtbase_zh_CN not found in Qt's translations folder";
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    form->libraryFolders = {empty.path()};
    platform::SetMessageHook({});  // the real box

    struct Seen {
        QString text, okButton, detail;
        QStringList buttons;
    };
    std::vector<Seen> seen;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        Seen s{box->text(), box->button(QMessageBox::Ok)->text(), box->detailedText(), {}};
        for (const QPushButton* button : box->findChildren<QPushButton*>()) {
            s.buttons << button->text();
        }
        seen.push_back(s);
        box->accept();
    });
    closer.start();
    PlaceCursor(At::Selection);
    Type(QString::fromUtf8("中"));
    closer.stop();

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QString::fromUtf8("未能找到汉字库，请检查后重试！"));
    EXPECT_EQ(seen[0].okButton, QString::fromUtf8("确定"));
    EXPECT_TRUE(seen[0].detail.contains(empty.path())) << seen[0].detail.toStdString();
    for (const QString& text : seen[0].buttons) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(text.contains(QStringLiteral("OK")));
        EXPECT_FALSE(text.contains(QStringLiteral("Details")));
    }
}

TEST(QtTranslationsTest, StandardButtonsReadInChinese) {
    const QtTranslations translations;
    ASSERT_TRUE(translations.Installed());
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QString::fromUtf8("确定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8("取消"));
}

// --- how the check boxes and option buttons are drawn ---

// Every check box and option button of the window, with the way it paints its face.
struct Face {
    QAbstractButton* button;
    std::function<void(QPainter&)> paint;
};

std::vector<Face> Faces(Form1& form) {
    std::vector<Face> faces;
    for (CheckBox* box : form.findChildren<CheckBox*>()) {
        faces.push_back({box, [box](QPainter& p) { box->PaintFace(p); }});
    }
    for (OptionButton* option : form.findChildren<OptionButton*>()) {
        faces.push_back({option, [option](QPainter& p) { option->PaintFace(p); }});
    }
    return faces;
}

// The bounding box of everything a face paints, drawn without any clip on a transparent
// canvas that leaves room around the button, in the button's coordinates.
QRect PaintedBox(const Face& face) {
    constexpr int kRoom = 24;
    QImage canvas(face.button->size() + QSize(2 * kRoom, 2 * kRoom),
                  QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.translate(kRoom, kRoom);
        face.paint(painter);
    }
    QRect box;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (qAlpha(canvas.pixel(x, y)) != 0) {
                box |= QRect(x - kRoom, y - kRoom, 1, 1);
            }
        }
    }
    return box;
}

// What the button shows of itself in the window, on its own background.
QImage Shown(QAbstractButton* button) {
    QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(button->palette().color(QPalette::Window));
    button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Nothing a check box or option button draws lies where its container cuts it off: the
// indicator, the caption and its lines are whole, checked or not, with the focus or without.
TEST_F(UserTripTest, ButtonFacesLieInsideTheirDesignedRectangles) {
    PlaceCursor(At::Selection);
    Type(QStringLiteral("A"));  // the font options enabled
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const std::vector<Face> faces = Faces(*form);
    ASSERT_FALSE(faces.empty());
    for (const Face& face : faces) {
        SCOPED_TRACE(face.button->objectName().toStdString());
        // The part of the rectangle that the container shows, in the button's coordinates.
        const QRect area = face.button->rect() &
                           face.button->parentWidget()->rect().translated(-face.button->pos());
        for (const bool focused : {false, true}) {
            if (focused) {
                face.button->setFocus();
                ASSERT_TRUE(face.button->hasFocus());
            }
            for (const bool checked : {false, true}) {
                const QSignalBlocker quiet(face.button);
                face.button->setChecked(checked);
                SCOPED_TRACE(::testing::Message()
                             << "checked " << checked << " focused " << focused);
                const QRect painted = PaintedBox(face);
                EXPECT_FALSE(painted.isEmpty());
                EXPECT_TRUE(area.contains(painted))
                    << "painted " << painted.x() << "," << painted.y() << " " << painted.width()
                    << "x" << painted.height();
                // The window shows the same face.
                QImage expected(face.button->size(), QImage::Format_ARGB32_Premultiplied);
                expected.fill(face.button->palette().color(QPalette::Window));
                {
                    QPainter painter(&expected);
                    face.paint(painter);
                }
                EXPECT_EQ(Shown(face.button), expected);
            }
        }
    }
}

// Drawn by themselves, the buttons keep Qt's keys: space toggles a check box, the arrow keys
// move the selection within a group of option buttons.
TEST_F(UserTripTest, ButtonsKeepTheirKeys) {
    PlaceCursor(At::Selection);
    Type(QStringLiteral("A"));  // the font options enabled
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (QAbstractButton* box : {static_cast<QAbstractButton*>(form->chkItalic),
                                 static_cast<QAbstractButton*>(form->chkWH)}) {
        SCOPED_TRACE(box->objectName().toStdString());
        const bool before = box->isChecked();
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Space);
        EXPECT_NE(box->isChecked(), before);
    }
    struct Step {
        Qt::Key key;
        QAbstractButton* selected;
    };
    form->optMode[0]->setFocus(Qt::TabFocusReason);
    for (const Step& step :
         {Step{Qt::Key_Down, form->optMode[1]}, Step{Qt::Key_Down, form->optMode[2]},
          Step{Qt::Key_Up, form->optMode[1]}, Step{Qt::Key_Up, form->optMode[0]}}) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(QApplication::focusWidget(), step.selected);
        EXPECT_TRUE(step.selected->isChecked());
    }
}

// A frame's top line runs above its controls with a clear row between them: it crosses
// neither the indicator nor the caption of the first control, as it did the top of "方形".
TEST_F(UserTripTest, FrameLinesRunAboveTheirControls) {
    const std::vector<Face> faces = Faces(*form);
    for (QGroupBox* frame : form->findChildren<QGroupBox*>()) {
        SCOPED_TRACE(frame->objectName().toStdString());
        QImage alone(frame->size(), QImage::Format_ARGB32_Premultiplied);
        alone.fill(Qt::transparent);
        frame->render(&alone, QPoint(), QRegion(), QWidget::RenderFlags());  // no controls
        // The top line, a dark row and a light one, where it passes the right end of the
        // caption: the topmost painted row near the right edge.
        const int x = alone.width() - 4;
        int lineTop = 0;
        while (lineTop < alone.height() && qAlpha(alone.pixel(x, lineTop)) == 0) {
            ++lineTop;
        }
        ASSERT_LT(lineTop, alone.height() / 2);
        const int lineBottom = lineTop + 1;
        int inside = 0;
        for (const Face& face : faces) {
            if (!frame->isAncestorOf(face.button)) {
                continue;
            }
            ++inside;
            const QRect painted =
                PaintedBox(face).translated(face.button->mapTo(frame, QPoint(0, 0)));
            EXPECT_GT(painted.top(), lineBottom + 1) << face.button->objectName().toStdString();
        }
        EXPECT_GT(inside, 0);
    }
}

// The longest run of consecutive pixels darker than the background in any row.
int LongestDarkRun(const QImage& image) {
    const int background = qGray(image.pixel(image.width() - 1, 0));
    int longest = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = qGray(image.pixel(x, y)) < background - 96 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// The underline of " 下划线" and the line through " 删除线" are seen across the caption; the
// other captions have no such line.
TEST_F(UserTripTest, UnderlineAndStrikeOutAreSeenAcrossTheCaption) {
    PlaceCursor(At::Selection);
    Type(QStringLiteral("A"));
    struct Case {
        QAbstractButton* box;
        bool line;
    };
    for (const Case& c : {Case{form->chkUnderline, true}, Case{form->chkStrikeThrough, true},
                          Case{form->chkItalic, false}, Case{form->chkBold, false}}) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        QFont plain = c.box->font();
        plain.setUnderline(false);
        plain.setStrikeOut(false);
        const int caption = QFontMetrics(plain).horizontalAdvance(c.box->text().trimmed());
        const int run = LongestDarkRun(c.box->grab().toImage());
        if (c.line) {
            EXPECT_GE(run, caption);
        } else {
            EXPECT_LT(run, caption);
        }
    }
}

// The scan-order captions show their designed colours, not pale blends of them.
TEST_F(UserTripTest, ScanOrderCaptionsShowTheirDesignedColours) {
    for (std::size_t i = 0; i < form->optMode.size(); ++i) {
        QAbstractButton* option = form->optMode[i];
        SCOPED_TRACE(option->objectName().toStdString());
        const QRgb designed = i < 4 ? qRgb(0xC0, 0x40, 0x00) : qRgb(0xFF, 0x00, 0xFF);
        const QImage shown = option->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int pixels = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                pixels += shown.pixel(x, y) == designed ? 1 : 0;
            }
        }
        EXPECT_GE(pixels, 20);  // the strokes of the caption, not a stray pixel
    }
}

}  // namespace
}  // namespace kestrova
