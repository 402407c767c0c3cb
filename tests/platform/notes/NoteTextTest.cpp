// SPDX-License-Identifier: GPL-3.0-or-later
// A note's text area: until the user reaches for the text it has no field of its own, yet it shows, reads
// and counts the text exactly as its field then does.
#include "NoteText.h"

#include "RichEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
// A shown window with the area in it, at Size, with Text in Font on Color. The window is active before the
// area comes into it: the activation has not made the field.
struct TArea {
    std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
    TNoteText* Area = nullptr;

    TArea(const QString& Text, QSize Size = {192, 100}, const TFontData& Font = {}, TColor Color = clWindow) {
        Window->resize(Size + QSize(20, 20));
        Window->show();
        QApplication::processEvents();
        Area = new TNoteText(Window.get());
        Area->setGeometry(QRect(QPoint(10, 10), Size));
        Area->SetFont(Font);
        Area->SetColor(Color);
        Area->SetText(Text);
        Area->show();
    }
};

// The field the area made, to look at; null while it draws the text itself.
TRichEdit* FieldOf(const TNoteText* Area) { return Area->findChild<TRichEdit*>(QStringLiteral("memoField")); }

// The test acts as the user reaching for the area's text: the field, made now if it was not yet.
TRichEdit* ReachFor(TNoteText* Area) {
    Area->ReachFor();
    return FieldOf(Area);
}

TFontData Font(const char* Name, int Size, TColor Color = clBlack) {
    TFontData font;
    font.Name = Name;
    font.Size = Size;
    font.Color = Color;
    return font;
}

const QString LongFirstLine = "a first line long enough to wrap twice in a field this narrow\nsecond";
const QString Overflowing = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16";
} // namespace

TEST(NoteTextTest, DrawsWhatItsFieldThenShows) {
    const struct {
        const char* Name;
        QString Text;
        QSize Size;
        TFontData Font;
        TColor Color;
    } cases[] = {
        {"four lines", "Note 1\nsome text\na third\nand a fourth", {192, 100}, {}, clWindow},
        {"a wrapped first line", LongFirstLine, {120, 100}, Font("DejaVu Serif", 10), 0x80FFFF},
        {"more lines than fit: a scroll bar",
         Overflowing,
         {192, 80},
         Font("DejaVu Sans", 9, 0x0000FF),
         0xFFFFFF},
        {"empty", "", {100, 40}, Font("DejaVu Sans Mono", 12), clInactiveCaption},
        {"tabs and more than ASCII", "Grüße\tund €\n\ttab", {192, 100}, Font("DejaVu Sans", 11), 0xE0E0FF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TArea a(c.Text, c.Size, c.Font, c.Color);
        QApplication::processEvents();
        const QImage drawn = a.Area->grab().toImage();
        ASSERT_FALSE(a.Area->Made());

        TRichEdit* field = ReachFor(a.Area);
        QApplication::processEvents();
        EXPECT_EQ(field->geometry(), a.Area->rect());
        EXPECT_EQ(field->Font(), c.Font);
        EXPECT_EQ(field->Color(), c.Color);
        EXPECT_TRUE(field->isVisible());
        const QImage shown = a.Area->grab().toImage();
        EXPECT_TRUE(drawn == shown) << "the area drew other pixels than its field shows";
    }
}

// The notes of a store are drawn one right after the other with the one drawing field: each shows its own
// scroll bar, or none, and not the one the field had for the note before.
TEST(NoteTextTest, AreasDrawnOneAfterTheOtherEachShowTheirOwnScrollBar) {
    TArea first("short", {192, 80}), overflowing(Overflowing, {192, 80}), last("short again", {192, 80});
    QApplication::processEvents();
    const QImage drawn[] = {first.Area->grab().toImage(), overflowing.Area->grab().toImage(),
                            last.Area->grab().toImage()};
    const TArea* areas[] = {&first, &overflowing, &last};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ReachFor(areas[i]->Area);
        QApplication::processEvents();
        EXPECT_TRUE(areas[i]->Area->grab().toImage() == drawn[i]);
    }
}

// A text that fits only without a scroll bar draws without one right after an area that needed one: the
// drawing field lays each text out afresh, as the text's own field does, and not within the narrower lines
// the scroll bar left. Over a range of widths, some text lies at that edge.
TEST(NoteTextTest, ATextThatFitsWithoutAScrollBarDrawsWithoutOneAfterOneThatNeededIt) {
    const QString ideas =
        "Ideas\n- notes fold to their caption strip\n- always on top, or behind\n- each its own "
        "font and colour";
    TFontData serif = Font("DejaVu Serif", 11);
    serif.Italic = true;
    for (int width = 150; width <= 300; width += 2) {
        SCOPED_TRACE(width);
        TArea before(Overflowing, {192, 80}), area(ideas, {width, 130}, serif, 0xFFE6DD);
        QApplication::processEvents();
        before.Area->grab();
        const QImage drawn = area.Area->grab().toImage();
        ReachFor(area.Area);
        QApplication::processEvents();
        ASSERT_TRUE(area.Area->grab().toImage() == drawn) << "drawn otherwise than its field shows it";
    }
}

// A block far longer than the area can show is drawn from as much of it as can show: the pixels are its
// field's, all but the scroll bar's (whose thumb stands for the whole text), and it reads and counts as the
// field does.
TEST(NoteTextTest, ALongBlockDrawsAsItsFieldShowsIt) {
    QString words;
    while (words.size() < 30000)
        words += QStringLiteral("lorem ipsum dolor sit amet ") + QString::number(words.size()) + ' ';
    const struct {
        const char* Name;
        QString Text;
        QSize Size;
    } cases[] = {
        {"one line of words", words, {192, 100}},
        {"one unbroken line after a short one", "short\n" + QString(30000, QLatin1Char('x')), {192, 100}},
        {"in a large area", QString(30000, QLatin1Char('w')) + "\nafter", {700, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TArea a(c.Text, c.Size, Font("DejaVu Sans", 9));
        QApplication::processEvents();
        const QImage drawn = a.Area->grab().toImage();
        const QString text = a.Area->Text();
        const QString first = a.Area->FirstLine();
        const QStringList lines = a.Area->Lines();
        ASSERT_FALSE(a.Area->Made());

        TRichEdit* field = ReachFor(a.Area);
        QApplication::processEvents();
        const QImage shown = a.Area->grab().toImage();
        const QRect textArea = field->viewport()->geometry();
        EXPECT_TRUE(drawn.copy(textArea) == shown.copy(textArea))
            << "the area drew other text than its field shows";
        EXPECT_EQ(text, a.Area->Text());
        EXPECT_EQ(first, a.Area->FirstLine());
        EXPECT_EQ(lines, a.Area->Lines());
    }
}

TEST(NoteTextTest, ReadsTheTextAsItsFieldDoes) {
    const struct {
        const char* Name;
        QString Text;
    } cases[] = {
        {"plain lines", "one\ntwo\n"},
        {"Windows and old Mac line ends", "one\r\ntwo\rthree"},
        {"line and paragraph separators",
         QString("one") + QChar::LineSeparator + "two" + QChar::ParagraphSeparator},
        {"a first line that wraps", LongFirstLine},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TArea a(c.Text, {120, 100});
        const QString text = a.Area->Text();
        const QString first = a.Area->FirstLine();
        const QStringList lines = a.Area->Lines();
        ASSERT_FALSE(a.Area->Made());
        ReachFor(a.Area);
        EXPECT_EQ(text, a.Area->Text());
        EXPECT_EQ(first, a.Area->FirstLine());
        EXPECT_EQ(lines, a.Area->Lines());
    }
    // A wrapped first line is its first shown part, at the area's width.
    TArea narrow(LongFirstLine, {120, 100});
    EXPECT_LT(narrow.Area->FirstLine().size(), LongFirstLine.indexOf('\n'));
    EXPECT_GT(narrow.Area->Lines().size(), 2);
}

TEST(NoteTextTest, AnnouncesEveryChangeOfTheText) {
    TArea a("before");
    QSignalSpy changed(a.Area, &TNoteText::TextChanged);
    a.Area->SetText("set before the field is made");
    EXPECT_EQ(changed.count(), 1);
    TRichEdit* field = ReachFor(a.Area);
    EXPECT_EQ(changed.count(), 1) << "making the field changes no text";
    EXPECT_EQ(field->toPlainText(), "set before the field is made");
    QTest::keyClick(field, 'x');
    EXPECT_EQ(changed.count(), 2);
    a.Area->SetText("set in the field");
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(a.Area->Text(), "set in the field");
}

TEST(NoteTextTest, TheFieldIsMadeWhenTheUserReachesForTheTextAndNotBefore) {
    const QPoint inside(30, 8);
    const struct {
        const char* Name;
        std::function<void(TNoteText*)> Reach;
    } cases[] = {
        {"the pointer comes over it",
         [&](TNoteText* Area) {
             QEnterEvent enter(inside, Area->mapTo(Area->window(), inside), Area->mapToGlobal(inside));
             QApplication::sendEvent(Area, &enter);
         }},
        {"its window becomes the active one",
         [](TNoteText* Area) {
             QEvent activate(QEvent::WindowActivate);
             QApplication::sendEvent(Area, &activate);
         }},
        {"a click", [&](TNoteText* Area) { QTest::mouseClick(Area, Qt::LeftButton, {}, inside); }},
        {"the keyboard comes to it", [](TNoteText* Area) { Area->setFocus(Qt::TabFocusReason); }},
        {"something is dragged onto it",
         [&](TNoteText* Area) {
             QMimeData data;
             data.setText("dropped");
             QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, {});
             QApplication::sendEvent(Area, &enter);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TArea a("some text on one line");
        // Shown, drawn, read and counted: still no field.
        QApplication::processEvents();
        a.Area->grab();
        a.Area->FirstLine();
        a.Area->Lines();
        ASSERT_FALSE(a.Area->Made());
        ASSERT_FALSE(FieldOf(a.Area));
        c.Reach(a.Area);
        EXPECT_TRUE(a.Area->Made());
        EXPECT_TRUE(FieldOf(a.Area));
    }
}

TEST(NoteTextTest, TheClickThatMadeTheFieldReachesIt) {
    // The caret goes where the text was clicked, not to its start; a drag from there selects.
    TArea a("abcdefghij");
    const QPoint end(a.Area->width() - 5, 8);
    QTest::mouseClick(a.Area, Qt::LeftButton, {}, end);
    ASSERT_TRUE(a.Area->Made());
    EXPECT_EQ(FieldOf(a.Area)->textCursor().position(), 10);
    // The keyboard goes with the click.
    EXPECT_EQ(QApplication::focusWidget(), FieldOf(a.Area));

    TArea dragged("abcdefghij");
    QTest::mousePress(dragged.Area, Qt::LeftButton, {}, QPoint(3, 8));
    QMouseEvent move(QEvent::MouseMove, QPointF(end), dragged.Area->mapToGlobal(QPointF(end)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(dragged.Area, &move);
    QTest::mouseRelease(dragged.Area, Qt::LeftButton, {}, end);
    EXPECT_EQ(FieldOf(dragged.Area)->textCursor().selectedText(), "abcdefghij");
}

TEST(NoteTextTest, AssistiveTechnologyReadsTheTextBeforeTheFieldIsMade) {
    TArea a("read me\nsecond line");
    QAccessibleInterface* area = QAccessible::queryAccessibleInterface(a.Area);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->role(), QAccessible::EditableText);
    EXPECT_EQ(area->text(QAccessible::Value), "read me\nsecond line");
    // Once made, the field speaks for the text, and the area no longer does.
    TRichEdit* field = ReachFor(a.Area);
    EXPECT_EQ(area->role(), QAccessible::Client);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->role(), QAccessible::EditableText);
}

// The editing commands reach for the text: on an untouched area, with nothing selected, each acts on the
// whole text, as on a field where nothing is selected.
TEST(NoteTextTest, EditingAnUntouchedAreaActsOnTheWholeText) {
    const struct {
        const char* Name;
        std::function<void(TNoteText*)> Edit;
        QString Text; // the area's text afterwards
        QString Clip; // the clipboard afterwards
    } cases[] = {
        {"cut", &TNoteText::Cut, "", "one\ntwo"},
        {"copy", &TNoteText::Copy, "one\ntwo", "one\ntwo"},
        {"paste, at the start", &TNoteText::Paste, "clipone\ntwo", "clip"},
        {"delete", &TNoteText::Delete, "", "clip"},
        {"select all, then a key",
         [](TNoteText* Area) {
             Area->SelectAll();
             QTest::keyClick(FieldOf(Area), 'x');
         },
         "x", "clip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TArea a("one\ntwo");
        QGuiApplication::clipboard()->setText("clip");
        c.Edit(a.Area);
        EXPECT_TRUE(a.Area->Made());
        EXPECT_EQ(a.Area->Text(), c.Text);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.Clip);
    }
}

// A menu that the keyboard opens opens at the text cursor: the area's corner while the text is only drawn,
// then the line and place of the cursor, within the area.
TEST(NoteTextTest, TheTextCursorOnTheScreen) {
    TArea a("abcdef\nsecond line");
    EXPECT_EQ(a.Area->CursorOnScreen(), a.Area->mapToGlobal(QPoint(0, 0)));
    QTextCursor cursor = ReachFor(a.Area)->textCursor();
    const QPoint start = a.Area->CursorOnScreen();
    cursor.setPosition(6);
    FieldOf(a.Area)->setTextCursor(cursor);
    const QPoint lineEnd = a.Area->CursorOnScreen();
    cursor.setPosition(8);
    FieldOf(a.Area)->setTextCursor(cursor);
    const QPoint below = a.Area->CursorOnScreen();
    const QRect area(a.Area->mapToGlobal(QPoint(0, 0)), a.Area->size());
    for (const QPoint& at : {start, lineEnd, below})
        EXPECT_TRUE(area.contains(at)) << at.x() << "," << at.y();
    EXPECT_GT(lineEnd.x(), start.x());
    EXPECT_EQ(lineEnd.y(), start.y());
    EXPECT_GT(below.y(), start.y());
}
