#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <vector>

#include "platform/desktop.h"
#include "window/form1.h"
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

}  // namespace kestrova
