// SPDX-License-Identifier: GPL-3.0-or-later
// The note window: layout limits, folding, the state operations and their indicators, painting, and moving
// and resizing by hand where no window manager does it.
#include "NotesFixture.h"

#include "HitTest.h"
#include "IdlePixels.h"
#include "ScaledRendering.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolTip>

#include <functional>
#include <optional>

class NoteWindowTest : public NotesFixture {};

TEST_F(NoteWindowTest, SizeNeverGoesBelowTheMinimum) {
    Tmemlet* note = NewNote();
    note->SetPlace(QRect(note->pos(), QSize(30, 10)));
    EXPECT_EQ(note->size(), QSize(50, 24));
    EXPECT_EQ(note->Place().size(), QSize(50, 24));
    EXPECT_EQ(note->NormalHeight(), 24);

    // At the minimum width the label has no room left and the button bar starts at 3.
    EXPECT_FALSE(Child<QLabel>(note, "topLabel")->isVisible());
    EXPECT_EQ(Child<QWidget>(note, "Panel2")->pos(), QPoint(3, 2));

    note->SetPlace(QRect(note->pos(), QSize(300, 200)));
    EXPECT_TRUE(Child<QLabel>(note, "topLabel")->isVisible());
    EXPECT_EQ(Child<QLabel>(note, "topLabel")->geometry(), QRect(4, 1, 247, 12));
    EXPECT_EQ(Child<QWidget>(note, "Panel2")->geometry(), QRect(253, 2, 45, 11));
    EXPECT_EQ(Child<QWidget>(note, "Panel3")->geometry(), QRect(3, 14, 294, 182));
    EXPECT_EQ(note->NormalHeight(), 200);
}

TEST_F(NoteWindowTest, FoldAndUnfoldKeepTheUnfoldedHeight) {
    Tmemlet* note = NewNote({100, 100, 198, 150});
    const QPoint place = note->pos();
    Child<TSpeedButton>(note, "spMinMax")->click();
    EXPECT_TRUE(note->IsMinimized());
    EXPECT_EQ(note->height(), 14);
    EXPECT_EQ(note->width(), 198);
    EXPECT_EQ(note->pos(), place);
    EXPECT_EQ(note->NormalHeight(), 150);
    EXPECT_EQ(Child<TSpeedButton>(note, "spMinMax")->Glyph(), iMini);
    EXPECT_EQ(Child<TSpeedButton>(note, "spMinMax")->Hint(), "Maximize");
    EXPECT_TRUE(TrayTick(note->Tag(), "Minimized"));
    // The body lies below the strip, out of sight.
    EXPECT_EQ(Child<QWidget>(note, "Panel3")->height(), 0);

    // Folded, the strip cannot be made higher.
    note->resize(198, 80);
    EXPECT_EQ(note->height(), 14);
    EXPECT_EQ(note->NormalHeight(), 150);

    Child<TSpeedButton>(note, "spMinMax")->click();
    EXPECT_FALSE(note->IsMinimized());
    EXPECT_EQ(note->height(), 150);
    EXPECT_EQ(Child<TSpeedButton>(note, "spMinMax")->Glyph(), iMaxi);
    EXPECT_EQ(Child<TSpeedButton>(note, "spMinMax")->Hint(), "Minimize");
    EXPECT_FALSE(TrayTick(note->Tag(), "Minimized"));

    // The context menu's "Minimize" folds and is no toggle.
    MenuItem(note, "Minimieren1")->trigger();
    MenuItem(note, "Minimieren1")->trigger();
    EXPECT_TRUE(note->IsMinimized());
}

TEST_F(NoteWindowTest, OnTopIndicatorsStayInStepFromEveryControl) {
    Tmemlet* note = NewNote();
    auto expectOnTop = [&](bool onTop) {
        EXPECT_EQ(note->IsOnTop(), onTop);
        EXPECT_EQ(Child<TSpeedButton>(note, "spTop")->Glyph(), onTop ? iTop : iNotop);
        EXPECT_EQ(Child<TSpeedButton>(note, "spTop")->Hint(), onTop ? "Background" : "Always on top");
        EXPECT_EQ(Child<QAction>(note, "ImmerimVordergrund")->isChecked(), onTop);
        EXPECT_EQ(TrayTick(note->Tag(), "Always on top"), onTop);
        EXPECT_EQ(note->FormStyle(), onTop ? fsStayOnTop : fsNormal);
        EXPECT_EQ(bool(note->windowFlags() & Qt::WindowStaysOnTopHint), onTop);
        // The note stays shown at its place and size.
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->geometry(), QRect(100, 100, 198, 115));
    };
    expectOnTop(true);
    Child<TSpeedButton>(note, "spTop")->click();
    expectOnTop(false);
    Child<QAction>(note, "ImmerimVordergrund")->trigger();
    expectOnTop(true);
    TrayItem(note->Tag(), "Always on top")->trigger();
    expectOnTop(false);
    Child<TSpeedButton>(note, "spTop")->click();
    expectOnTop(true);
}

TEST_F(NoteWindowTest, HideAndShowFollowTheTrayTick) {
    Tmemlet* note = NewNote();
    Child<TSpeedButton>(note, "spHide")->click();
    EXPECT_FALSE(note->isVisible());
    EXPECT_FALSE(TrayTick(note->Tag(), "Visible"));
    TrayItem(note->Tag(), "Visible")->trigger();
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(TrayTick(note->Tag(), "Visible"));
    MenuItem(note, "Schlieen1")->trigger();
    EXPECT_FALSE(note->isVisible());
    EXPECT_FALSE(TrayTick(note->Tag(), "Visible"));
}

TEST_F(NoteWindowTest, ButtonsCarryTheirSymbolsAndHints) {
    Tmemlet* note = NewNote();
    struct Case {
        TSpeedButton* Button;
        int Left;
        TGlyph Glyph;
        const char* Hint;
    };
    const Case cases[] = {
        {Child<TSpeedButton>(note, "spHide"), 0, HideGlyph, "Hide"},
        {Child<TSpeedButton>(note, "spMinMax"), 10, iMaxi, "Minimize"},
        {Child<TSpeedButton>(note, "spTop"), 20, iTop, "Background"},
        {Child<TSpeedButton>(note, "spClose"), 35, CloseGlyph, "Close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Hint);
        EXPECT_EQ(c.Button->geometry(), QRect(c.Left, 0, 10, 10));
        EXPECT_EQ(c.Button->Glyph(), c.Glyph);
        EXPECT_EQ(c.Button->Hint(), c.Hint);
    }
    // The symbols themselves.
    EXPECT_TRUE(iMaxi.Pixel(3, 2) && iMaxi.Pixel(1, 4) && !iMaxi.Pixel(3, 4));
    EXPECT_TRUE(iMini.Pixel(3, 4) && iMini.Pixel(1, 2) && !iMini.Pixel(3, 2));
    EXPECT_TRUE(iTop.Pixel(3, 1) && !iTop.Pixel(3, 3));
    EXPECT_TRUE(iNotop.Pixel(3, 1) && !iNotop.Pixel(2, 1));
}

TEST_F(NoteWindowTest, HintsShowWhileThePointerRestsOnAButtonOfAnInactiveNote) {
    Tmemlet* note = NewNote();
    Tmemlet* other = Main->CreateNote(Record(400, 100, 198, 115, 115, false, true, true));
    QApplication::setActiveWindow(other);
    ASSERT_FALSE(note->isActiveWindow());
    QTest::mouseMove(Child<TSpeedButton>(note, "spTop"), QPoint(5, 5));
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000));
    EXPECT_EQ(QToolTip::text(), "Background");
    QToolTip::hideText();
}

TEST_F(NoteWindowTest, ActivationSwitchesTheFrameColourOnly) {
    Tmemlet* note = NewNote();
    Tmemlet* other = Main->CreateNote(Record(400, 100, 198, 115, 115, false, true, true));
    const TColor background = TextArea(note)->Color();
    const TFontData font = TextArea(note)->Font();

    QApplication::setActiveWindow(note);
    EXPECT_EQ(note->Color(), clActiveCaption);
    QApplication::setActiveWindow(other);
    EXPECT_EQ(note->Color(), clInactiveCaption);
    EXPECT_EQ(other->Color(), clActiveCaption);
    EXPECT_EQ(TextArea(note)->Color(), background);
    EXPECT_EQ(TextArea(note)->Font(), font);
}

// Only the active note keeps a copy of its pixels (its cursor blinks); an inactive one drops its copy once it
// has drawn itself, also after it changed.
TEST_F(NoteWindowTest, OnlyTheActiveNoteKeepsACopyOfItsPixels) {
    Tmemlet* note = NewNote();
    Tmemlet* other = Main->CreateNote(Record(400, 100, 198, 115, 115, false, true, true));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other));

    for (Tmemlet* active : {note, other}) {
        Tmemlet* idle = active == note ? other : note;
        QApplication::setActiveWindow(active);
        EXPECT_TRUE(QTest::qWaitFor([&] { return HoldsPixels(active) && !HoldsPixels(idle); }))
            << "the active note holds " << HoldsPixels(active) << ", the other " << HoldsPixels(idle);
    }

    // A change to an inactive note is drawn, and the copy goes again.
    note->SetText(QStringLiteral("changed"));
    note->repaint();
    EXPECT_FALSE(HoldsPixels(note));
    EXPECT_TRUE(HoldsPixels(other));
}

TEST_F(NoteWindowTest, PaintsOutlineAndCaptionStrip) {
    Tmemlet* note = NewNote();
    note->SetColor(0x0000FF); // red, so that the strip is told apart from the outline
    const QImage image = note->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(197, 114), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(100, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(1, 60), QColor(Qt::red));     // left margin
    EXPECT_EQ(image.pixelColor(100, 112), QColor(Qt::red));  // bottom margin
    EXPECT_EQ(image.pixelColor(100, 60), QColor(Qt::white)); // the text area
    // The hide button's dot, in the middle of its 10 × 10 face at 151 + 0, 2.
    EXPECT_EQ(image.pixelColor(151 + 1 + 3, 2 + 1 + 3), QColor(Qt::black));
}

TEST_F(NoteWindowTest, TheOutlineScalesAsOneOnADenseScreen) {
    Tmemlet* note = NewNote();
    // The note's own drawing: its colour and outline, without the text area and the strip's controls.
    EXPECT_EQ(DoubledExactly(note, QWidget::DrawWindowBackground), "");
}

// A note that the user has not reached for draws its text area with the shared drawing field: the whole note,
// strip and all, shows the same pixels once its text field is made.
TEST_F(NoteWindowTest, AnUntouchedNoteDrawsAsItShowsOnceReachedFor) {
    const QWidget::RenderFlags all = QWidget::DrawWindowBackground | QWidget::DrawChildren;
    const struct {
        const char* Name;
        std::function<void(Tmemlet*)> Change;
    } cases[] = {
        {"as made", [](Tmemlet*) {}},
        {"folded", [](Tmemlet* Note) { Note->MinimizeNote(); }},
        {"behind, with a caption of its own",
         [](Tmemlet* Note) {
             Note->SetBackground();
             Note->SetText("a caption of its own\nsecond line");
         }},
        {"too narrow for the label", [](Tmemlet* Note) { Note->resize(50, 60); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Tmemlet* note = NewNote();
        c.Change(note);
        // Drawn before the window system's events come: the note's activation would make the field.
        ASSERT_FALSE(TextArea(note)->Made()) << "the text field is made already";
        const QImage drawn = Rendered(note, 1, all);
        ReachFor(note);
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(Rendered(note, 1, all) == drawn) << "the note drew itself otherwise";
        note->close();
    }
}

// A window manager or compositor places and sizes windows by its own rules too: while it starts, when it
// takes over the screen, or because it places every window itself. The note shows there, but keeps the place
// and size the user gave it; a hidden note shows again where it belongs.
TEST_F(NoteWindowTest, APlaceTheWindowManagerGivesIsShownButNotKept) {
    Tmemlet* note = NewNote({100, 100, 198, 150});
    const std::string stored = FormatNoteRecord(note->Record());
    // The offscreen platform reports a geometry set on the native window as the window system's own.
    note->windowHandle()->setGeometry(QRect(0, 0, 300, 200));
    QCoreApplication::processEvents();
    ASSERT_EQ(note->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(FormatNoteRecord(note->Record()), stored);
    EXPECT_EQ(note->Place(), QRect(100, 100, 198, 150));

    // Folding and unfolding give the note its own height back, not the one the window was given.
    note->MinimizeNote();
    note->MaximizeNote();
    EXPECT_EQ(note->NormalHeight(), 150);
    EXPECT_EQ(note->geometry(), QRect(100, 100, 198, 150));

    note->windowHandle()->setGeometry(QRect(32, 32, 198, 150));
    QCoreApplication::processEvents();
    ASSERT_EQ(note->pos(), QPoint(32, 32));
    note->HideNote();
    note->ShowNote();
    EXPECT_EQ(note->geometry(), QRect(100, 100, 198, 150));

    // The user's own drag is kept.
    QTest::mousePress(note, Qt::LeftButton, {}, QPoint(20, 6));
    QTest::mouseMove(note, QPoint(50, 26));
    QTest::mouseRelease(note, Qt::LeftButton, {}, QPoint(50, 26));
    EXPECT_EQ(note->Place(), QRect(130, 120, 198, 150));
    EXPECT_EQ(note->Record().Left, 130);
}

TEST_F(NoteWindowTest, CaptionDragMovesAndEdgeDragResizesWithoutAWindowManager) {
    Tmemlet* note = NewNote({100, 100, 198, 115});
    // The offscreen platform has no window manager: the note follows the mouse itself.
    QTest::mousePress(note, Qt::LeftButton, {}, QPoint(20, 6));
    QTest::mouseMove(note, QPoint(50, 26));
    QTest::mouseRelease(note, Qt::LeftButton, {}, QPoint(50, 26));
    EXPECT_EQ(note->pos(), QPoint(130, 120));
    EXPECT_EQ(note->Place().topLeft(), QPoint(130, 120));

    QTest::mousePress(note, Qt::LeftButton, {}, QPoint(197, 114));
    QTest::mouseMove(note, QPoint(227, 134));
    QTest::mouseRelease(note, Qt::LeftButton, {}, QPoint(227, 134));
    EXPECT_EQ(note->geometry(), QRect(130, 120, 228, 135));
    EXPECT_EQ(note->Place(), QRect(130, 120, 228, 135));
    EXPECT_EQ(note->NormalHeight(), 135);

    // Dragging the left edge far right stops at the minimum width, the right edge staying put.
    QTest::mousePress(note, Qt::LeftButton, {}, QPoint(1, 60));
    QTest::mouseMove(note, QPoint(500, 60));
    QTest::mouseRelease(note, Qt::LeftButton, {}, QPoint(500, 60));
    EXPECT_EQ(note->geometry(), QRect(308, 120, 50, 135));

    // A folded note is not resized by its edges.
    note->MinimizeNote();
    QTest::mousePress(note, Qt::LeftButton, {}, QPoint(49, 13));
    QTest::mouseMove(note, QPoint(80, 60));
    QTest::mouseRelease(note, Qt::LeftButton, {}, QPoint(80, 60));
    EXPECT_EQ(note->geometry(), QRect(308, 120, 50, 14));
}

TEST_F(NoteWindowTest, PointerShapeFollowsTheZone) {
    Tmemlet* note = NewNote();
    const struct {
        QPoint At;
        Qt::CursorShape Shape;
    } cases[] = {
        {{1, 60}, Qt::SizeHorCursor},      {{196, 60}, Qt::SizeHorCursor},  {{100, 113}, Qt::SizeVerCursor},
        {{1, 1}, Qt::SizeFDiagCursor},     {{196, 1}, Qt::SizeBDiagCursor}, {{1, 113}, Qt::SizeBDiagCursor},
        {{196, 113}, Qt::SizeFDiagCursor}, {{20, 6}, Qt::ArrowCursor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.At.x() * 1000 + c.At.y());
        QTest::mouseMove(note, c.At);
        QMouseEvent move(QEvent::MouseMove, c.At, note->mapToGlobal(c.At), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(note, &move);
        EXPECT_EQ(note->cursor().shape(), c.Shape);
    }
}

TEST_F(NoteWindowTest, WindowCloseDeletesTheNoteAndItsSubmenu) {
    Tmemlet* note = NewNote();
    const int number = note->Tag();
    QPointer<Tmemlet> guard(note);
    note->close();
    EXPECT_EQ(Main->FindNote(number), nullptr);
    EXPECT_EQ(Main->FindNoteMenu(number), nullptr);
    EXPECT_FALSE(Main->NotesChanged());
    DeliverPosted();
    EXPECT_TRUE(guard.isNull());
}

TEST_F(NoteWindowTest, ANoteWithoutAMainFormAnnouncesWhatHappened) {
    Tmemlet note(101, NoteEnv());
    QSignalSpy text(&note, &Tmemlet::TextChanged);
    QSignalSpy closeRequested(&note, &Tmemlet::CloseRequested);
    QSignalSpy defineDefault(&note, &Tmemlet::DefineDefaultRequested);
    QSignalSpy dialogOpened(&note, &Tmemlet::DialogOpened);
    QSignalSpy dialogClosed(&note, &Tmemlet::DialogClosed);
    QSignalSpy closed(&note, &Tmemlet::Closed);
    EXPECT_EQ(note.Caption(), "Memlet Nr. 1");

    note.SetText("first\nsecond");
    EXPECT_EQ(text.count(), 1);
    EXPECT_EQ(note.Caption(), "first");

    // Closing is asked for; deciding is the owner's: the note stays.
    Child<TSpeedButton>(&note, "spClose")->click();
    Child<QAction>(&note, "Beenden1")->trigger();
    EXPECT_EQ(closeRequested.count(), 2);
    EXPECT_TRUE(closed.isEmpty());

    MenuItem(&note, "definiereStandard1")->trigger();
    EXPECT_EQ(defineDefault.count(), 1);

    // The font dialog runs between the two announcements, also when it is cancelled.
    int asked = 0;
    Dialogs.Font = [&](QWidget*, const TFontData&) -> std::optional<TFontData> {
        ++asked;
        EXPECT_EQ(dialogOpened.count(), 1);
        EXPECT_TRUE(dialogClosed.isEmpty());
        return std::nullopt;
    };
    MenuItem(&note, "Schriftart1")->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dialogClosed.count(), 1);

    // A closed note says so and is left for its owner to delete.
    QPointer<Tmemlet> guard(&note);
    note.close();
    EXPECT_EQ(closed.count(), 1);
    DeliverPosted();
    EXPECT_FALSE(guard.isNull());
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(NoteWindowTest, PutBehindAndBringBackKeepTheNotesOwnChoice) {
    const struct {
        const char* Name;
        bool OnTop;
        std::function<void(Tmemlet*)> Meanwhile;
        bool OnTopAfter;
        bool Recorded; // the on-top flag the record holds while the note is behind
    } cases[] = {
        {"on top", true, [](Tmemlet*) {}, true, true},
        {"behind", false, [](Tmemlet*) {}, false, false},
        {"put on top meanwhile", false, [](Tmemlet* n) { n->SetOnTop(); }, true, true},
        {"put behind meanwhile", true, [](Tmemlet* n) { n->SetBackground(); }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Tmemlet note(101, NoteEnv());
        if (c.OnTop)
            note.SetOnTop();
        else
            note.SetBackground();
        note.PutBehind();
        EXPECT_FALSE(note.IsOnTop());
        EXPECT_FALSE(Child<QAction>(&note, "ImmerimVordergrund")->isChecked());
        c.Meanwhile(&note);
        EXPECT_EQ(note.Record().OnTop, c.Recorded);
        note.BringBack();
        EXPECT_EQ(note.IsOnTop(), c.OnTopAfter);
        EXPECT_EQ(note.FormStyle(), c.OnTopAfter ? fsStayOnTop : fsNormal);
        EXPECT_EQ(note.Record().OnTop, c.OnTopAfter);
        // Once back, a second BringBack changes nothing.
        note.BringBack();
        EXPECT_EQ(note.IsOnTop(), c.OnTopAfter);
    }
}
