// SPDX-License-Identifier: GPL-3.0-or-later
#include "FontDialog.h"
#include "MakeFont.h"
#include "SysColors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

// Spells out a font for failure messages. The colour is printed in decimal, so 0x800080 reads as
// 8388736.
std::string Describe(const TFontData& f) {
    return f.Name + " " + std::to_string(f.Size) + (f.Bold ? " bold" : "") + (f.Italic ? " italic" : "") +
           (f.Underline ? " underline" : "") + (f.StrikeOut ? " strikeout" : "") + " colour " +
           std::to_string(f.Color) + " pitch " + std::to_string(static_cast<int>(f.Pitch));
}

class FontDialogTest : public ::testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running, so the tests use the
    // three pointers unchecked. Without the families Qt would substitute others, and the
    // comparisons of names and styles would mean nothing.
    void SetUp() override {
        for (const char* family : {"Liberation Sans", "Liberation Serif", "DejaVu Sans", "DejaVu Sans Mono"})
            if (!QFontDatabase::hasFamily(family)) GTEST_SKIP() << "needs the font " << family;
        ASSERT_NE(Chooser, nullptr);
        ASSERT_NE(ColorBox, nullptr);
        ASSERT_NE(Buttons, nullptr);
    }

    // A failed assertion leaves only this helper, not the test that called it; the test then goes
    // on with the colour it had.
    void ChooseColor(const char* Name) {
        const int i = ColorBox->findText(QString::fromLatin1(Name));
        ASSERT_GE(i, 0) << Name;
        ColorBox->setCurrentIndex(i);
    }

    void ClickOk() { QTest::mouseClick(Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton); }

    // The dialog must be declared before the pointers: members are initialised in order of
    // declaration, and the pointers are looked up among its children, which it owns.
    TFontDialog Dialog;
    QFontDialog* Chooser = Dialog.findChild<QFontDialog*>("fontChooser");
    QComboBox* ColorBox = Dialog.findChild<QComboBox*>("colorBox");
    QDialogButtonBox* Buttons = Dialog.findChild<QDialogButtonBox*>("buttons");
};

// ---- The initial font -------------------------------------------------------------------------------------

struct InitialCase {
    // Becomes part of the test's name, so it must be unique in its suite and hold only letters,
    // digits and underscores.
    const char* Name;
    TFontData Font;
    // The entry the colour box must show; a colour that is not one of the listed ones shows as
    // Custom.
    const char* ColorName;
};

// Works on its own copy and replaces all four styles and the pitch; name, size and colour stay as
// passed.
TFontData Styled(TFontData f, bool Bold, bool Italic, bool Underline, bool StrikeOut,
                 TFontPitch Pitch = TFontPitch::fpDefault) {
    f.Bold = Bold;
    f.Italic = Italic;
    f.Underline = Underline;
    f.StrikeOut = StrikeOut;
    f.Pitch = Pitch;
    return f;
}

// gtest finds this by argument lookup and prints the case's name instead of the bytes of the
// struct.
void PrintTo(const InitialCase& Case, std::ostream* Out) { *Out << Case.Name; }

class FontDialogInitial : public FontDialogTest, public ::testing::WithParamInterface<InitialCase> {};

TEST_P(FontDialogInitial, IsShownAndComesBackUntouched) {
    const TFontData& initial = GetParam().Font;
    Dialog.SetFont(initial);

    // The chooser is asked directly, so a font that is stored but not displayed does not pass.
    const QFont shown = Chooser->currentFont();
    EXPECT_EQ(shown.family().toStdString(), initial.Name);
    EXPECT_EQ(shown.pointSize(), initial.Size);
    EXPECT_EQ(shown.bold(), initial.Bold);
    EXPECT_EQ(shown.italic(), initial.Italic);
    EXPECT_EQ(shown.underline(), initial.Underline);
    EXPECT_EQ(shown.strikeOut(), initial.StrikeOut);
    EXPECT_EQ(ColorBox->currentText(), QLatin1String(GetParam().ColorName));

    ClickOk();
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    // The whole font is compared, so the pitch must survive although the chooser has no control
    // for it, and clWindowText must come back as that constant and not as the colour it stands
    // for.
    EXPECT_EQ(Dialog.Font(), initial) << Describe(Dialog.Font());
}

// Colours hold blue in the high byte and red in the low one: 0x800000 is Navy, 0x808000 is Teal
// and 0x0000FF is Red.
INSTANTIATE_TEST_SUITE_P(
    Fonts, FontDialogInitial,
    ::testing::Values(
        InitialCase{"Plain", Font("Liberation Serif", 12), "Black"},
        InitialCase{"AllStyles", Styled(Font("Liberation Sans", 20, 0x800000), true, true, true, true),
                    "Navy"},
        InitialCase{
            "ItalicFixedPitch",
            Styled(Font("DejaVu Sans Mono", 9, 0x808000), false, true, false, false, TFontPitch::fpFixed),
            "Teal"},
        InitialCase{"Large", Font("Liberation Sans", 96, 0x0000FF), "Red"},
        // The family's upright style is called "Book", and it has a condensed one beside it.
        InitialCase{"UprightBookStyle", Font("DejaVu Sans", 12), "Black"},
        InitialCase{"BookFamilyBold", Styled(Font("DejaVu Sans", 12), true, false, false, false), "Black"},
        InitialCase{"BookFamilyItalic", Styled(Font("DejaVu Sans", 12), false, true, false, false), "Black"},
        InitialCase{"OutsideTheList", Font("Liberation Sans", 10, 0x123456), "Custom"},
        InitialCase{"SystemColour", Font("Liberation Sans", 10, clWindowText), "Custom"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- Choosing ---------------------------------------------------------------------------------------------

TEST_F(FontDialogTest, GivesBackTheChosenFontAndColourWithThePitchAsItWas) {
    // Bold and the variable pitch tell the two sources apart: bold must go, as the chosen font
    // lacks it, while the pitch must stay, as choosing a font says nothing about it.
    Dialog.SetFont(Styled(Font("Liberation Sans", 10), true, false, false, false, TFontPitch::fpVariable));
    QFont chosen("Liberation Serif", 17);
    chosen.setItalic(true);
    chosen.setUnderline(true);
    Chooser->setCurrentFont(chosen);
    ChooseColor("Purple");

    const TFontData expected =
        Styled(Font("Liberation Serif", 17, 0x800080), false, true, true, false, TFontPitch::fpVariable);
    EXPECT_EQ(Dialog.Font(), expected) << Describe(Dialog.Font());
}

TEST_F(FontDialogTest, StrikeOutClickedInTheChooserIsGivenBack) {
    Dialog.SetFont(Font("Liberation Sans", 10));
    QAbstractButton* strikeOut = nullptr;
    // The label carries an ampersand for its keyboard shortcut, which is removed before comparing.
    for (QAbstractButton* b : Chooser->findChildren<QAbstractButton*>())
        if (QString(b->text()).remove('&') == QLatin1String("Strikeout")) strikeOut = b;
    ASSERT_NE(strikeOut, nullptr);
    QTest::mouseClick(strikeOut, Qt::LeftButton);
    EXPECT_TRUE(Dialog.Font().StrikeOut);
}

TEST_F(FontDialogTest, EveryListedColourIsTheOneItIsNamedAfter) {
    // No font has been set yet, so the list holds the sixteen named colours and no Custom entry.
    ASSERT_EQ(ColorBox->count(), 16);
    for (int i = 0; i < ColorBox->count(); ++i) {
        const QString name = ColorBox->itemText(i);
        // Qt's own table of colour names serves as the independent reference: Green, for example,
        // gives #008000.
        const QColor named = QColor::fromString(name.toLower());
        ASSERT_TRUE(named.isValid()) << name.toStdString();
        EXPECT_EQ(TColorToQColor(ColorBox->itemData(i).toInt()), named) << name.toStdString();
        const QImage swatch = ColorBox->itemIcon(i).pixmap(16, 16).toImage();
        // The middle pixel of the 16 by 16 swatch is taken, clear of a border at its edge.
        EXPECT_EQ(swatch.pixelColor(8, 8), named) << name.toStdString();

        ColorBox->setCurrentIndex(i);
        EXPECT_EQ(TColorToQColor(Dialog.Font().Color), named) << name.toStdString();
    }
}

TEST_F(FontDialogTest, CustomColourSurvivesAnotherChoiceAndIsReplacedByTheNextOne) {
    Dialog.SetFont(Font("Liberation Sans", 10, 0x123456));
    ChooseColor("Red");
    EXPECT_EQ(Dialog.Font().Color, 0x0000FF);
    // Choosing Red has not dropped the custom colour: its entry still holds 0x123456.
    ChooseColor("Custom");
    EXPECT_EQ(Dialog.Font().Color, 0x123456);
    EXPECT_EQ(TColorToQColor(0x123456),
              ColorBox->itemIcon(ColorBox->currentIndex()).pixmap(16, 16).toImage().pixelColor(8, 8));

    Dialog.SetFont(Font("Liberation Sans", 10, 0x654321));
    // Sixteen named colours and one Custom entry: the second custom colour takes the place of the
    // first instead of adding another.
    EXPECT_EQ(ColorBox->count(), 17);
    EXPECT_EQ(ColorBox->currentText(), "Custom");
    EXPECT_EQ(Dialog.Font().Color, 0x654321);

    // A listed colour selects its own entry even though a Custom one exists.
    Dialog.SetFont(Font("Liberation Sans", 10, 0x008000));
    EXPECT_EQ(ColorBox->currentText(), "Green");
}

// ---- Keys and buttons -------------------------------------------------------------------------------------

struct KeyCase {
    const char* Name;
    Qt::Key Key;
    QDialog::DialogCode Result;
};

void PrintTo(const KeyCase& Case, std::ostream* Out) { *Out << Case.Name; }

class FontDialogKeys : public FontDialogTest, public ::testing::WithParamInterface<KeyCase> {};

// The chooser is a dialog of its own inside ours; its keys must end ours and leave it in place, wherever in
// the chooser the focus is (its name field, or its lists, which the chooser watches itself).
TEST_P(FontDialogKeys, InTheChooserEndTheDialog) {
    // Both rounds use the same dialog, which the key closed in the first, so this also shows that
    // it can be filled and opened again.
    for (const char* focus : {"name field", "family list"}) {
        SCOPED_TRACE(focus);
        Dialog.SetFont(Font("Liberation Sans", 10));
        Dialog.show();
        QWidget* target = focus == std::string("name field")
                              ? static_cast<QWidget*>(Chooser->findChild<QLineEdit*>())
                              : Chooser->findChild<QListView*>();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, GetParam().Key);
        // The result alone would prove little: Rejected is 0, which is also what a dialog has
        // before it ends, and the second round still holds the first one's result.
        EXPECT_FALSE(Dialog.isVisible());
        EXPECT_EQ(Dialog.result(), GetParam().Result);
        // Once its parent is closed the chooser is not visible in either case. isHidden tells
        // whether it was hidden itself, as it would be had it taken the key as its own end.
        EXPECT_FALSE(Chooser->isHidden());
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, FontDialogKeys,
                         ::testing::Values(KeyCase{"Escape", Qt::Key_Escape, QDialog::Rejected},
                                           KeyCase{"Return", Qt::Key_Return, QDialog::Accepted}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct ExecuteCase {
    const char* Name;
    QDialogButtonBox::StandardButton Button;
    bool Chosen;
};

void PrintTo(const ExecuteCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Does without the fixture, since ExecuteFontDialog makes its own dialog, which can be reached
// only while it is open.
class ExecuteFontDialogTest : public ::testing::TestWithParam<ExecuteCase> {};

TEST_P(ExecuteFontDialogTest, GivesTheFontOnOkAndNothingOnCancel) {
    if (!QFontDatabase::hasFamily("Liberation Sans")) GTEST_SKIP() << "needs the font Liberation Sans";
    const TFontData initial = Font("Liberation Sans", 11, 0x808080);
    bool clicked = false;
    // Set up before the call below, which blocks until the dialog ends; the timer fires in the
    // dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TFontDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no font dialog open";
            // Other open dialogs are dismissed, so that the blocked call can return and the test
            // fails instead of hanging.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            return;
        }
        EXPECT_EQ(dialog->windowTitle(), "Font");
        // The first entry is black. The change is made before Cancel too, which must then discard
        // it.
        dialog->findChild<QComboBox*>("colorBox")->setCurrentIndex(0);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>("buttons")->button(GetParam().Button),
                          Qt::LeftButton);
        clicked = true;
    });
    const std::optional<TFontData> result = ExecuteFontDialog(nullptr, initial);
    // Set only at the end of the timer's work, so a result that came without the click does not
    // count.
    ASSERT_TRUE(clicked);
    if (!GetParam().Chosen) {
        EXPECT_FALSE(result.has_value());
        return;
    }
    ASSERT_TRUE(result.has_value());
    // Only the colour may differ from the initial font: 0x808080 has become black, while name,
    // size, styles and pitch are as passed in.
    TFontData expected = initial;
    expected.Color = clBlack;
    EXPECT_EQ(*result, expected) << Describe(*result);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ExecuteFontDialogTest,
                         ::testing::Values(ExecuteCase{"Ok", QDialogButtonBox::Ok, true},
                                           ExecuteCase{"Cancel", QDialogButtonBox::Cancel, false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
