// SPDX-License-Identifier: GPL-3.0-or-later
// The pick list among several earlier copies: how it looks, what it proposes, and its answers.
#include "FocusKeys.h"
#include "setup3.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {
// The order matters: the expected indexes below count into this list, so 0 is the /opt path and 1
// the /home path.
const std::vector<std::string> TwoPaths = {"/opt/Memlets/Memlets", "/home/u/Memlets/Memlets"};

// The widgets Tab moves through, in order, starting at the dialog.
std::vector<QWidget*> TabChain(QWidget* Dialog) {
    std::vector<QWidget*> chain;
    // The focus chain is a ring that also holds widgets Tab skips, so the walk ends on coming back
    // to the dialog. Comparing the masked policy with TabFocus keeps StrongFocus widgets, which
    // include that bit, and drops those with ClickFocus or NoFocus.
    for (QWidget* w = Dialog->nextInFocusChain(); w != Dialog; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) chain.push_back(w);
    return chain;
}

// The label shows all of its text, the list and buttons keep their distance below it, and the dialog ends
// where the design has it end below the buttons.
void ExpectLaidOutBelowTheLabel(const TfrmAuswahl& D) {
    // 31 is the designed label height, and everything below moves down by whatever exceeds it. A
    // label 44 high gives extra = 13, so the list starts at y 63, the buttons at y 173, and the
    // dialog is 205 high.
    const int extra = D.Label1->height() - 31;
    EXPECT_GE(extra, 0);
    EXPECT_EQ(D.Label1->geometry(), QRect(10, 10, 366, 31 + extra));
    EXPECT_GE(D.Label1->height(), D.Label1->heightForWidth(366)) << "the text is cut";
    EXPECT_EQ(D.ListBox1->geometry(), QRect(10, 50 + extra, 366, 101));
    EXPECT_EQ(D.BitBtn1->geometry(), QRect(110, 160 + extra, 75, 25));
    EXPECT_EQ(D.BitBtn2->geometry(), QRect(200, 160 + extra, 75, 25));
    EXPECT_EQ(D.size(), QSize(385, 192 + extra));
    // Equal limits mean the user cannot resize the dialog, so FitLabel() has to move both along
    // with the size.
    EXPECT_EQ(D.minimumSize(), D.maximumSize());
}
} // namespace

TEST(PickListTest, LooksAsDesigned) {
    TfrmAuswahl d;
    EXPECT_EQ(d.windowTitle(), "Setup");
    const Qt::WindowFlags flags = d.windowFlags();
    for (Qt::WindowType f : {Qt::CustomizeWindowHint, Qt::WindowTitleHint, Qt::WindowCloseButtonHint})
        EXPECT_TRUE(flags.testFlag(f)) << f;
    for (Qt::WindowType f : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint})
        EXPECT_FALSE(flags.testFlag(f)) << f;
    // family() returns the name that was requested, not the font matched to it, so this holds even
    // where that font is not installed.
    EXPECT_EQ(d.font().family(), "MS Sans Serif");
    EXPECT_EQ(d.font().pixelSize(), 11);

    EXPECT_EQ(d.Label1->objectName(), "Label1");
    EXPECT_EQ(d.Label1->text(), "Found more than one copy of \"Memlets\". Please select the correct folder");
    EXPECT_TRUE(d.Label1->wordWrap());
    EXPECT_EQ(d.ListBox1->objectName(), "ListBox1");
    EXPECT_EQ(d.ListBox1->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(d.BitBtn1->objectName(), "BitBtn1");
    EXPECT_EQ(d.BitBtn1->text(), "Ok");
    EXPECT_TRUE(d.BitBtn1->isDefault());
    EXPECT_EQ(d.BitBtn2->objectName(), "BitBtn2");
    EXPECT_EQ(d.BitBtn2->text(), "Cancel");
    EXPECT_FALSE(d.BitBtn2->isDefault());
    ExpectLaidOutBelowTheLabel(d);
    // With the text in its designed two rows nothing moves.
    if (d.Label1->heightForWidth(366) <= 31) {
        // A substitute font may need a third row; then only the relative checks above apply.
        EXPECT_EQ(d.size(), QSize(385, 192));
    }

    EXPECT_EQ(TabChain(&d), std::vector<QWidget*>({d.BitBtn1, d.BitBtn2, d.ListBox1}));

    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // center() works in whole pixels, so the sum of both offsets may reach 2, such as one pixel
    // each way.
    const QPoint offCentre = d.geometry().center() - screen->geometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2);
}

TEST(PickListTest, LongerTextMakesTheDialogTallerNotWider) {
    TfrmAuswahl d;
    const int before = d.height();
    d.Label1->setText(d.Label1->text().repeated(4));
    d.FitLabel();
    EXPECT_GT(d.height(), before);
    ExpectLaidOutBelowTheLabel(d);

    // Back to the short text, back to the designed size.
    d.Label1->setText(QStringLiteral("Short"));
    d.FitLabel();
    // Positions must be worked out from the design each time. Adding to the current ones would
    // leave the dialog tall after the longer text.
    EXPECT_EQ(d.size(), QSize(385, 192));
    ExpectLaidOutBelowTheLabel(d);
}

TEST(PickListTest, PathsAreListedWithNoneProposed) {
    TfrmAuswahl d;
    d.SetPaths(TwoPaths);
    ASSERT_EQ(d.ListBox1->count(), 2);
    EXPECT_EQ(d.ListBox1->item(0)->text(), "/opt/Memlets/Memlets");
    EXPECT_EQ(d.ListBox1->item(1)->text(), "/home/u/Memlets/Memlets");
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // An item view can make its first line current when it gains focus, without selecting it.
    // SelectedIndex() must therefore follow the selection, as currentRow() could already be 0
    // after the focus change below.
    EXPECT_EQ(d.ListBox1->currentRow(), -1);
    EXPECT_TRUE(d.ListBox1->selectedItems().isEmpty());
    EXPECT_EQ(d.SelectedIndex(), -1);
    // Reaching the list by keyboard marks a line without choosing it.
    d.ListBox1->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(d.SelectedIndex(), -1);

    // Filled again after a choice: the old choice is gone.
    d.ListBox1->setCurrentRow(1);
    // Three paths keep row 1 valid, so an index left over from the old list would show up here as
    // 1 instead of -1.
    d.SetPaths({"/a/Memlets", "/b/Memlets", "/c/Memlets"});
    EXPECT_EQ(d.ListBox1->count(), 3);
    EXPECT_EQ(d.SelectedIndex(), -1);
    EXPECT_EQ(d.ListBox1->currentRow(), -1);
}

TEST(PickListTest, AnswersGiveTheirResults) {
    const struct {
        const char* Name;
        std::function<void(TfrmAuswahl&)> Act;
        // Cancelling gives 2, while QDialog's own Rejected is 0, so Escape and the close box must
        // end with the same code as the Cancel button.
        int Result;
        // The selection outlives the answer: Ok can come with -1 and Cancel with 1. A caller has
        // to check both the result and the index.
        int Selected;
    } cases[] = {
        {"Ok without a choice", [](TfrmAuswahl& d) { QTest::mouseClick(d.BitBtn1, Qt::LeftButton); }, 1, -1},
        {"Cancel", [](TfrmAuswahl& d) { QTest::mouseClick(d.BitBtn2, Qt::LeftButton); }, 2, -1},
        {"Escape", [](TfrmAuswahl& d) { QTest::keyClick(&d, Qt::Key_Escape); }, 2, -1},
        {"close box", [](TfrmAuswahl& d) { d.close(); }, 2, -1},
        {"Enter takes the default button", [](TfrmAuswahl& d) { QTest::keyClick(&d, Qt::Key_Return); }, 1,
         -1},
        {"second line, then Ok",
         [](TfrmAuswahl& d) {
             // visualItemRect() is in viewport coordinates, which is why the click goes to the
             // viewport and not to the list itself.
             const QRect line = d.ListBox1->visualItemRect(d.ListBox1->item(1));
             QTest::mouseClick(d.ListBox1->viewport(), Qt::LeftButton, {}, line.center());
             QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
         },
         1, 1},
        {"first line by keyboard, then Enter",
         [](TfrmAuswahl& d) {
             d.ListBox1->setFocus();
             // Down may land on either line, depending on whether focus already marked the first.
             // Home then settles on the first, but alone it might not move and so select nothing.
             QTest::keyClick(d.ListBox1, Qt::Key_Down);
             QTest::keyClick(d.ListBox1, Qt::Key_Home);
             QTest::keyClick(d.ListBox1, Qt::Key_Return);
         },
         1, 0},
        {"a line, then Cancel",
         [](TfrmAuswahl& d) {
             d.ListBox1->setCurrentRow(1);
             QTest::keyClick(&d, Qt::Key_Escape);
         },
         2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrmAuswahl d;
        d.SetPaths(TwoPaths);
        d.show();
        // A failed ASSERT leaves the whole test, so the remaining cases do not run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        d.activateWindow();
        c.Act(d);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), c.Result);
        EXPECT_EQ(d.SelectedIndex(), c.Selected);
    }
}

TEST(PickListTest, EnterAndSpacePressTheFocusedButton) {
    const struct {
        const char* Name;
        // Selects row 1 before the dialog is shown, so Selected is 1 when true and -1 otherwise,
        // whichever button is pressed.
        bool PickLine;
        bool FocusOnOk; // else on Cancel, reached by Tab
        Qt::Key Key;
        int Result;
        int Selected;
    } cases[] = {
        {"Enter on Ok", true, true, Qt::Key_Return, 1, 1},
        {"Space on Ok", true, true, Qt::Key_Space, 1, 1},
        {"Enter on Cancel", true, false, Qt::Key_Return, 2, 1},
        {"keypad Enter on Cancel", false, false, Qt::Key_Enter, 2, -1},
        {"Space on Cancel", true, false, Qt::Key_Space, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrmAuswahl d;
        d.SetPaths(TwoPaths);
        if (c.PickLine) d.ListBox1->setCurrentRow(1);
        d.show();
        ASSERT_TRUE(Activate(&d));
        ASSERT_TRUE(TabTo(c.FocusOnOk ? d.BitBtn1 : d.BitBtn2));
        // No widget is named here, so the outcome depends on the focus set just before. Enter on
        // Cancel must give 2 although Ok is the default button.
        ASSERT_TRUE(PressKey(c.Key));
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), c.Result);
        EXPECT_EQ(d.SelectedIndex(), c.Selected);
    }
}
