#include <QClipboard>

#include "support/glyphs.h"

#include "window_fixture.h"

namespace kestrova {
namespace {

const DotMatrix& kNine = test::kNineDotGlyph;

const QString kNineAsm = QStringLiteral(
    "DB 0E0H,0FH,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,\r\n"
    "   80H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,00H,01H");
const QString kNineC51 = QStringLiteral(
    "0xE0,0x0F,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,\r\n"
    "0x80,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x01");

class TableTest : public WindowTest {
  protected:
    void Draw(const DotMatrix& m) {
        form->dots = m;
        form->RefreshDotGrid();
    }
};

TEST_F(TableTest, ExtractWritesTheNineDotExample) {
    Draw(kNine);
    Click(form->cmdOK);
    EXPECT_EQ(form->txtOutput->Text(), kNineAsm);
    EXPECT_EQ(form->txtOutput->Text().size(), 136);  // 135 and the leading 0 of 0E0H
    Click(form->cmdOK);                              // twice: one table, not two
    EXPECT_EQ(form->txtOutput->Text(), kNineAsm);

    Click(form->optASM_C51[1]);
    EXPECT_EQ(form->outputSyntax, OutputSyntax::kC51);
    EXPECT_EQ(form->txtOutput->Text(), kNineAsm);  // the box keeps the last extract
    Click(form->cmdOK);
    EXPECT_EQ(form->txtOutput->Text(), kNineC51);
    EXPECT_EQ(form->txtOutput->Text().size(), 161);
    Click(form->optASM_C51[0]);
    EXPECT_EQ(form->outputSyntax, OutputSyntax::kAsm);
}

TEST_F(TableTest, ExtractUsesTheSelectedScanMode) {
    Draw(kNine);
    Click(form->optMode[5]);
    Click(form->optASM_C51[1]);
    Click(form->cmdOK);
    EXPECT_EQ(form->txtOutput->Text(),
              QStringLiteral("0x80,0x80,0x80,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x80,"
                             "0x80,0x80,0x80,\r\n0x80,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,"
                             "0x00,0x00,0x00,0x00,0x00,0x01"));
}

TEST_F(TableTest, ExtractRightAfterStartUpWritesTheClearMatrix) {
    form->picFrame->TakeUpdateCount();
    Click(form->cmdOK);
    EXPECT_TRUE(form->txtOutput->Text().startsWith(QStringLiteral("DB 00H,00H,")));
    EXPECT_EQ(form->txtOutput->Text().count(QStringLiteral("00H")), 32);
    EXPECT_EQ(form->picFrame->TakeUpdateCount(), 0);  // the grid is left untouched
}

TEST_F(TableTest, EditedDotsStayAfterTheExtract) {
    form->txtInput->setText(QStringLiteral("I"));
    const DotMatrix loaded = form->dots;
    Click(form->picFrame, Qt::LeftButton, CellCentre(0, 0));
    Click(form->lblReverse);
    DotMatrix edited = loaded;
    edited.ToggleDot(0, 0);
    edited.InvertDots();
    ASSERT_EQ(form->dots, edited);
    Click(form->cmdOK);
    const QString first = form->txtOutput->Text();
    EXPECT_EQ(form->dots, edited);  // not reloaded from the font
    EXPECT_TRUE(GridShowsDots());
    Click(form->cmdOK);
    EXPECT_EQ(form->txtOutput->Text(), first);  // the second extract gives the same table
}

TEST_F(TableTest, ExtractDuringTheAnimation) {
    form->txtInput->setText(QStringLiteral("I"));
    Click(form->CmdLook);
    for (int t = 0; t < 30; ++t) {
        form->Timer1_Timer();
    }
    Click(form->cmdOK);
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(form->anim.animCountA, 0);
    EXPECT_EQ(form->anim.animCountB, 0);
    EXPECT_TRUE(GridShowsDots());  // normal colours again
}

TEST_F(TableTest, ExtractWithAnEmptyBoxLeavesTheAnimationsColours) {
    Click(form->CmdLook);
    for (int t = 0; t < 30; ++t) {
        form->Timer1_Timer();
    }
    Click(form->cmdOK);
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(Fill(0, 0), LitColor(form->palette, 4));
    EXPECT_EQ(Fill(15, 15), UnlitColor(form->palette, 4));
}

TEST_F(TableTest, CopyPutsTheBoxTextOnTheClipboard) {
    Draw(kNine);
    Click(form->cmdOK);
    Click(form->cmdCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), kNineAsm);
    // The user's own edits of the box are copied as they stand.
    form->txtOutput->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->txtOutput, QStringLiteral(" ; A"));
    Click(form->cmdCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), kNineAsm + QStringLiteral(" ; A"));
}

}  // namespace
}  // namespace kestrova
