#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "platform/desktop.h"
#include "window/form1.h"
#include "window/read_table_dialog.h"
#include "window/table_read_back.h"
#include "window/undo_history.h"
#include "window/window_menu.h"

namespace kestrova {

// A started window whose message boxes and links are recorded instead of shown.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::SetMessageHook(
            [this](const platform::MessageRequest& r) { messages.push_back(r); });
        platform::SetLinkHook([this](const QUrl& url) { links.push_back(url); });
        // The file dialog answers with savePath; empty: the user cancels.
        platform::SetFileDialogHook([this](const platform::SaveFileRequest& r) {
            fileDialogs.push_back(r);
            return savePath;
        });
        form = std::make_unique<Form1>();
        form->Load();
    }
    void TearDown() override {
        form.reset();
        platform::SetMessageHook({});
        platform::SetLinkHook({});
        platform::SetFileDialogHook({});
    }

    // Clicks a widget at its centre, or at a point of its own.
    static void Click(QWidget* w, Qt::MouseButton button = Qt::LeftButton, QPoint at = {}) {
        QTest::mouseClick(w, button, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
    }

    // The pixel centre of the cell of dot (row, col) in the grid's picture box.
    QPoint CellCentre(int row, int col) const {
        return form->picFrame->CellRect(CellIndex(row, col)).center();
    }

    std::uint32_t Fill(int row, int col) const {
        return form->picFrame->Cell(CellIndex(row, col)).fillColor;
    }

    // True when every cell shows the colour rule of the window's dots.
    bool GridShowsDots() const {
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < 16; ++c) {
                if (Fill(r, c) !=
                    CellColor(form->palette, form->colorIndex, form->dots.Get(r, c))) {
                    return false;
                }
            }
        }
        return true;
    }

    std::unique_ptr<Form1> form;
    std::vector<platform::MessageRequest> messages;
    std::vector<QUrl> links;
    std::vector<platform::SaveFileRequest> fileDialogs;
    QString savePath;
};

namespace test {

// Starts a read with `open` and runs `drive` on the 读入字模 dialog while it is up (the
// dialog runs its own event loop), `context` the object whose timer finds it. False when no
// dialog opened. A drive that leaves the dialog open cancels it.
inline bool WithReadDialog(QObject* context, const std::function<void()>& open,
                           const std::function<void(ReadTableDialog&)>& drive) {
    bool opened = false;
    QTimer::singleShot(0, context, [&] {
        auto* dialog = qobject_cast<ReadTableDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        opened = true;
        // As the desktop makes a new modal dialog the active window.
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([dialog] { return dialog->isActiveWindow(); }));
        drive(*dialog);
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    open();
    QCoreApplication::processEvents();  // runs the timer when no dialog took it
    return opened;
}

// The English words of a message the window shows: words of two letters or more, leaving out
// the files' paths (one a line, as given and in the system's form), what the system says
// (after 错误描述, to the end of its line), code points ("U+0151"), numbers in any notation
// ("0E0H", "0xE0") and the names of encodings and sets that are no English words.
inline QStringList EnglishWords(QString text, const QString& paths = {}) {
    for (const QString& path : paths.split(u'\n', Qt::SkipEmptyParts)) {
        text.remove(path);
        text.remove(QDir::toNativeSeparators(path));
    }
    text.remove(QRegularExpression(QString::fromUtf8("错误描述：[^\n]*")));
    text.remove(QRegularExpression(QStringLiteral("U\\+[0-9A-F]{4,6}")));
    static const QStringList kNames = {QStringLiteral("UTF"),     QStringLiteral("GBK"),
                                       QStringLiteral("GB18030"), QStringLiteral("GB2312"),
                                       QStringLiteral("Unicode"), QStringLiteral("MiB"),
                                       QStringLiteral("ASCII")};
    QStringList words;
    const QRegularExpression word(QStringLiteral("(?<![0-9A-Za-z])[A-Za-z][A-Za-z0-9]+"));
    for (QRegularExpressionMatchIterator it = word.globalMatch(text); it.hasNext();) {
        const QString found = it.next().captured();
        // The library forms' names: HZK16, HZK24S, ASC12.
        static const QRegularExpression kForm(QStringLiteral("^(HZK|ASC)([0-9]+[A-Z]?)?$"));
        if (!kNames.contains(found) && !kForm.match(found).hasMatch()) {
            words << found;
        }
    }
    return words;
}

}  // namespace test

}  // namespace kestrova
