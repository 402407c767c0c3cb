// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotePlacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Checks where note windows are put, with tables of points and rectangles and the place expected
// for each. PlaceOffOtherNotes steps a start point away from notes that share its left or top;
// PlaceNewNote begins with that same cascade, then also keeps the note inside the work area and
// off the tray icon. CenterOnPoint and KeptInReach hold windows on a screen. The order of the
// notes passed in matters, because the walk over them goes once.
TEST(PlaceOffOtherNotes, StepsOffEachNoteAtTheSameEdgeInCreationOrder) {
    const struct {
        const char* Name;
        QPoint Start;
        std::vector<QPoint> Others;
        QPoint Place;
    } cases[] = {
        {"no other note", {23, 17}, {}, {23, 17}},
        {"one at the same place", {23, 17}, {{23, 17}}, {37, 31}},
        {"two in walking order", {23, 17}, {{23, 17}, {37, 31}}, {51, 45}},
        // The walk goes once: a note passed before the new one stepped onto its place is not looked at again.
        {"two in the opposite order", {23, 17}, {{37, 31}, {23, 17}}, {37, 31}},
        {"same left only", {23, 17}, {{23, 90}}, {37, 17}},
        {"same top only", {23, 17}, {{200, 17}}, {23, 31}},
        {"left and top from two notes", {23, 17}, {{23, 500}, {700, 17}}, {37, 31}},
        {"left matched again after each step", {23, 17}, {{23, 0}, {37, 0}, {51, 0}}, {65, 17}},
        {"off the screen's edge", {-14, -14}, {{-14, -14}}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A matching left adds 14 to x and a matching top adds 14 to y, each by itself. From (23,
        // 17), the lefts 23, 37 and 51 match one after the other and lead to x = 65, while y stays
        // 17.
        EXPECT_EQ(PlaceOffOtherNotes(c.Start, c.Others), c.Place);
    }
}

// Half the size is subtracted, rounded down: 512 - 100 = 412 for a width of 201. The result is
// then held on the screen, so 1023 - 100 = 923 becomes 1024 - 201 = 823.
TEST(CenterOnPoint, CentresAndKeepsTheWindowOnTheScreen) {
    const QSize screen(1024, 768);
    const struct {
        const char* Name;
        QSize Size;
        QPoint Point;
        QPoint TopLeft;
    } cases[] = {
        {"middle", {201, 70}, {512, 384}, {412, 349}},
        {"odd size", {201, 71}, {100, 100}, {0, 65}},
        {"top left", {201, 70}, {10, 10}, {0, 0}},
        {"top right", {201, 70}, {1020, 5}, {823, 0}},
        {"bottom left", {201, 70}, {3, 760}, {0, 698}},
        {"bottom right", {201, 70}, {1023, 767}, {823, 698}},
        {"larger than the screen", {1200, 900}, {512, 384}, {-176, -132}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // For a window larger than the screen the right and bottom edges win: x becomes 1024 -
        // 1200 = -176, not 0.
        EXPECT_EQ(CenterOnPoint(c.Size, c.Point, screen), c.TopLeft);
    }
}

// One visible pixel of the strip is enough to leave a note alone. Otherwise it is moved by the
// least that puts it on the nearest screen: with the right monitor gone, (2000, 900) becomes (1024
// - 198, 768 - 115) = (826, 653).
TEST(KeptInReach, MovesOnlyANoteWhoseCaptionStripNoScreenShows) {
    const QRect laptop(0, 0, 1024, 768);
    const QRect right(1024, 0, 1280, 1024); // a taller monitor to the right of it
    // Screens may lie at negative coordinates, so 0 cannot serve as the lower limit for every
    // screen.
    const QRect left(-1280, -200, 1280, 1024);
    const struct {
        const char* Name;
        QRect Note;
        std::vector<QRect> Screens;
        QRect Place;
    } cases[] = {
        {"on the screen", {23, 17, 198, 115}, {laptop}, {23, 17, 198, 115}},
        {"strip showing one pixel at the left", {-197, 300, 198, 115}, {laptop}, {-197, 300, 198, 115}},
        {"strip showing one row at the bottom", {500, 767, 198, 115}, {laptop}, {500, 767, 198, 115}},
        {"strip showing across two screens", {1000, 100, 198, 115}, {laptop, right}, {1000, 100, 198, 115}},
        {"on the right monitor", {2000, 900, 198, 115}, {laptop, right}, {2000, 900, 198, 115}},
        {"right monitor unplugged", {2000, 900, 198, 115}, {laptop}, {826, 653, 198, 115}},
        {"resolution lowered", {1100, 300, 198, 115}, {{0, 0, 800, 600}}, {602, 300, 198, 115}},
        {"body showing but strip above the top", {300, -20, 198, 115}, {laptop}, {300, 0, 198, 115}},
        {"strip just past the right edge", {1024, 40, 198, 115}, {laptop}, {826, 40, 198, 115}},
        {"far off: onto the nearest of two", {3000, 100, 198, 115}, {laptop, right}, {2106, 100, 198, 115}},
        {"below the shorter screen: onto it", {100, 900, 198, 115}, {laptop, right}, {100, 653, 198, 115}},
        {"left of a monitor at negative places",
         {-2000, 50, 198, 115},
         {laptop, left},
         {-1280, 50, 198, 115}},
        {"folded note", {5000, 5000, 198, 14}, {laptop}, {826, 754, 198, 14}},
        {"larger than the screen", {-3000, 50, 1500, 900}, {laptop}, {0, 0, 1500, 900}},
        {"no screen at all", {5000, 5000, 198, 115}, {}, {5000, 5000, 198, 115}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A note larger than the screen goes to the screen's top-left corner, which keeps its
        // caption strip visible. Without screens the note stays where it was.
        EXPECT_EQ(KeptInReach(c.Note, c.Screens), c.Place);
    }
}

TEST(PlaceNewNote, StaysInsideTheWorkAreaAndOffTheTrayIcon) {
    const QSize note(198, 115);
    const QRect screen(0, 0, 1024, 736); // a panel of 32 pixels below
    const QRect belowTopPanel(0, 30, 1024, 738);
    // The rectangle of the tray icon, near the bottom right corner of the work area. A note at
    // (800, 600) reaches to x = 998 and y = 715 and so covers part of it.
    const QRect standIn(984, 696, 36, 36);
    // A small work area: 8 places down the first round, the note 100 x 100.
    const QRect small(0, 0, 300, 200);
    // The places are 14 apart and the last is (98, 98), where the note ends at 198. The next, at
    // 112, would end at 212 and leave the area of 200, so the following round starts at (7, 0).
    std::vector<QPoint> firstRound;
    for (int i = 0; i < 8; ++i)
        firstRound.push_back({14 * i, 14 * i});
    const struct {
        const char* Name;
        QPoint Start;
        QSize Size;
        std::vector<QPoint> Others;
        QRect WorkArea;
        QRect Tray;
        QPoint Place;
    } cases[] = {
        {"inside: the cascade as before", {23, 17}, note, {{23, 17}, {37, 31}}, screen, standIn, {51, 45}},
        {"below the bottom: the work area's top-left", {23, 630}, note, {}, screen, standIn, {0, 0}},
        {"under a top panel", {23, 17}, note, {}, belowTopPanel, standIn, {0, 30}},
        {"past the right edge", {900, 17}, note, {}, screen, standIn, {0, 0}},
        {"the top-left taken: a step down and right", {23, 630}, note, {{0, 0}}, screen, standIn, {14, 14}},
        {"a round full: the next a little to the right", {0, 150}, {100, 100}, firstRound, small, {}, {7, 0}},
        {"over the tray icon", {800, 600}, note, {}, screen, standIn, {0, 0}},
        {"places over the tray icon are passed", {23, 630}, note, {}, screen, {0, 0, 36, 36}, {42, 42}},
        {"every place taken: the first",
         {0, 50},
         {100, 100},
         {{0, 0}, {14, 14}, {7, 0}, {14, 0}},
         {0, 0, 120, 120},
         {},
         {0, 0}},
        {"larger than the work area", {23, 17}, {2000, 115}, {}, screen, standIn, {0, 0}},
        {"no screen known: as before", {3000, 3000}, note, {}, {}, standIn, {3000, 3000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // With the icon at the top-left corner, the places 0, 14 and 28 still touch its 36 pixels
        // and 42 is the first free one. In the area of 120 x 120 only four places fit a note of
        // 100 x 100; when all are taken, the first is used again.
        EXPECT_EQ(PlaceNewNote(c.Start, c.Size, c.Others, c.WorkArea, c.Tray), c.Place);
    }
}

// Many new notes in a row, as quick double clicks on the tray icon make them: each is inside the work area,
// none covers the tray icon and none lies exactly on another.
TEST(PlaceNewNote, TwoHundredNewNotesStayInReachAndApart) {
    const QRect workArea(0, 0, 1024, 736);
    const QRect tray(984, 696, 36, 36);
    const QSize size(198, 115);
    std::vector<QPoint> notes;
    // 200 notes are more than the first cascade holds: a note of 115 fits down to y = 621, and the
    // 45th step would be at 17 + 14 * 44 = 633. The later notes therefore need the rounds from the
    // top-left corner.
    for (int i = 0; i < 200; ++i) {
        const QPoint at = PlaceNewNote({23, 17}, size, notes, workArea, tray);
        SCOPED_TRACE(i);
        ASSERT_TRUE(workArea.contains(QRect(at, size)));
        ASSERT_FALSE(QRect(at, size).intersects(tray));
        // Only an equal top-left corner is ruled out; the notes may overlap.
        ASSERT_EQ(std::count(notes.begin(), notes.end(), at), 0);
        // Each place goes into the list for the next call, in creation order.
        notes.push_back(at);
    }
}
