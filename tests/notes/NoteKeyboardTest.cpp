// SPDX-License-Identifier: GPL-3.0-or-later
// A note with the keyboard alone, and as assistive technology reads it: the shortcuts, the context menu's
// access keys, the window's title and the names and text a screen reader is given.
#include "NotesFixture.h"
#include "abfrage.h"

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>

#include <set>

namespace {
class NoteKeyboardTest : public NotesFixture {
protected:
    Tmemlet* TypedNote(const QString& Text) {
        Tmemlet* note = NewNote();
        TRichEdit* field = ReachFor(note);
        field->setPlainText(Text);
        field->setFocus();
        return note;
    }
    static void Press(QWidget* To, Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
        QTest::keyClick(To, Key, Modifiers);
    }
};

// Each key as it comes from the text field: what it does, and that the text is left as it was.
TEST_F(NoteKeyboardTest, ShortcutsFromTheText) {
    PrintToFile = Dir.filePath("printed.pdf");
    Start();
    Tmemlet* note = TypedNote("keep me");

    // Ctrl+N: a new note, and the keyboard in it.
    Press(ReachFor(note), Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(Main->Notes().size(), 2u);
    Tmemlet* made = Main->Notes()[1];
    EXPECT_EQ(made->Text(), "");
    ASSERT_TRUE(TextArea(made)->Made()) << "the new note's text is ready to type in";
    EXPECT_EQ(made->focusWidget(), ReachFor(made));

    // Ctrl+P prints the note as the menu's Print does.
    Press(ReachFor(note), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo(PrintToFile).size() > 0) << "nothing printed";

    // Shift+F10 and the Menu key open the text's context menu, its first item chosen.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_F10, Qt::ShiftModifier}, {Qt::Key_Menu, Qt::NoModifier}}) {
        Press(ReachFor(note), key, modifiers);
        QMenu* menu = note->ContextMenu();
        EXPECT_TRUE(menu->isVisible()) << key;
        EXPECT_EQ(menu->activeAction(), menu->actions().value(0)) << key;
        menu->close();
    }

    // Escape leaves the text for the caption buttons; Tab goes on from one to the next.
    Press(ReachFor(note), Qt::Key_Escape);
    auto* hide = Child<TSpeedButton>(note, "spHide");
    EXPECT_EQ(note->focusWidget(), hide);
    EXPECT_EQ(hide->accessibleName(), "Hide");

    // Ctrl+W closes through the close question: answered No, the note stays.
    int asked = 0;
    Dialogs.Modal = [&asked](QDialog*) {
        ++asked;
        return int(QDialog::Rejected);
    };
    Press(ReachFor(note), Qt::Key_W, Qt::ControlModifier);
    DeliverPosted();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(Main->Notes().size(), 2u);
    EXPECT_EQ(note->Text(), "keep me");
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

// A note the window manager activates takes the keyboard into its text, made editable then; Escape leaves it
// for the caption buttons, and Tab goes round them back into the text.
TEST_F(NoteKeyboardTest, ActivationGivesTheKeyboardToTheTextBeforeTheButtons) {
    Tmemlet* note = NewNote();
    Tmemlet* other = Main->CreateNote(Record(400, 100, 198, 115, 115, false, true, true));
    QApplication::setActiveWindow(other);
    ASSERT_FALSE(TextArea(note)->Made());
    QApplication::setActiveWindow(note);
    ASSERT_TRUE(TextArea(note)->Made()) << "activation made no field";
    EXPECT_EQ(QApplication::focusWidget(), ReachFor(note));

    Press(QApplication::focusWidget(), Qt::Key_Escape);
    QStringList order;
    for (int i = 0; i < 5; ++i) {
        order << QApplication::focusWidget()->objectName();
        Press(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, QStringList({"spHide", "spMinMax", "spTop", "spClose", "memoField"}));
}

// Access keys go where they are free, first letters of words first; an item left without one keeps its
// caption.
TEST(AccessKeys, FreeLettersInOrder) {
    const struct {
        QStringList Captions;
        QStringList Keyed;
    } cases[] = {
        {{"Open...", "Save...", "Cut", "Copy", "Close"}, {"&Open...", "&Save...", "&Cut", "Co&py", "C&lose"}},
        {{"Define default", "Delete", "Dd"}, {"&Define default", "D&elete", "Dd"}},
        {{"&Print", "Paste", "A & B"}, {"&Print", "P&aste", "A & B"}},
        {{"Rock && roll", "R"}, {"&Rock && roll", "R"}},
        {{"Schließen", "Speichern..."}, {"&Schließen", "S&peichern..."}},
    };
    for (const auto& c : cases) {
        QMenu menu;
        for (const QString& caption : c.Captions)
            menu.addAction(caption);
        AssignAccessKeys(&menu);
        QStringList keyed;
        for (const QAction* item : menu.actions())
            keyed << item->text();
        EXPECT_EQ(keyed, c.Keyed) << c.Captions.join('|').toStdString();
    }
}

// The context menu's items each have a key of their own while it is open; the items the tray submenu shares
// give theirs back when it closes, so the desktop's tray shows their captions as they are.
TEST_F(NoteKeyboardTest, TheContextMenusAccessKeys) {
    Tmemlet* note = TypedNote("x");
    QMenu* menu = note->ContextMenu();
    menu->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    for (QMenu* m : {menu, MenuItem(note, "Eigenschaften1")->menu()}) {
        std::set<QChar> keys;
        for (const QAction* item : m->actions()) {
            if (item->isSeparator()) continue;
            const QChar key = AccessKey(item->text());
            EXPECT_FALSE(key.isNull()) << item->text().toStdString();
            EXPECT_TRUE(keys.insert(key).second) << "two items on " << QString(key).toStdString();
        }
    }
    menu->close();
    QStringList tray;
    for (const QAction* item : TrayItems(note->Tag()))
        if (!item->isSeparator()) tray << item->text();
    EXPECT_EQ(tray, QStringList({"Visible", "Always on top", "Minimized", "Print", "Close"}));
}

// The title follows the caption; a screen reader finds the buttons by name, and the note's text whether the
// note was reached for or not, folded, or hidden.
TEST_F(NoteKeyboardTest, WhatAssistiveTechnologyIsGiven) {
    WriteStore("\x08" + Record(10, 10, 198, 115, 115, false, true, true) + "\r\nShopping\r\nmilk\r\n\x08" +
               Record(300, 10, 198, 115, 115, true, true, true) + "\r\nFolded text\r\n\x08" +
               Record(600, 10, 198, 115, 115, false, true, false) + "\r\nHidden text\r\n");
    Start();
    ASSERT_EQ(Main->Notes().size(), 3u);
    const std::vector<std::pair<QString, QString>> expected{
        {"Shopping", "Shopping\nmilk\n"}, {"Folded text", "Folded text\n"}, {"Hidden text", "Hidden text\n"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        Tmemlet* note = Main->Notes()[i];
        EXPECT_EQ(note->windowTitle(), expected[i].first);
        // Untouched: the text area itself gives the text.
        TNoteText* area = TextArea(note);
        ASSERT_FALSE(area->Made());
        QAccessibleInterface* text = QAccessible::queryAccessibleInterface(area);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->role(), QAccessible::EditableText);
        EXPECT_EQ(text->text(QAccessible::Value), expected[i].second);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(note);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->text(QAccessible::Name), expected[i].first);
        EXPECT_EQ(window->text(QAccessible::Description), expected[i].second);
    }
    // Reached for, the field gives it.
    Tmemlet* first = Main->Notes()[0];
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(ReachFor(first));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(QAccessible::Value), "Shopping\nmilk\n");

    const std::vector<std::pair<const char*, const char*>> buttons{
        {"spHide", "Hide"}, {"spMinMax", "Fold"}, {"spTop", "Always on top"}, {"spClose", "Close"}};
    for (const auto& [name, accessible] : buttons) {
        QAccessibleInterface* button =
            QAccessible::queryAccessibleInterface(Child<TSpeedButton>(first, name));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(QAccessible::Name), accessible);
    }

    // An emptied first line names the window by its number still.
    ReachFor(first)->setPlainText("");
    EXPECT_EQ(first->windowTitle(), "Memlet Nr. 1");
    ReachFor(first)->setPlainText("New first line\nmore");
    EXPECT_EQ(first->windowTitle(), "New first line");
}
} // namespace
