// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoteFrame.h"
#include "HitTest.h"

#include <gtest/gtest.h>

#include <ostream>

// ---- Hit test ---------------------------------------------------------------------------------------------

struct HitCase {
    // A point relative to the note's top-left corner, then the note's size.
    int X, Y, W, H;
    bool Folded;
    // The hit code expected for that point.
    int Code;
};

// GoogleTest prints a failing parameter with this operator; without it the message would show raw
// bytes.
std::ostream& operator<<(std::ostream& os, const HitCase& c) {
    return os << "(" << c.X << "," << c.Y << ") on " << c.W << "x" << c.H << (c.Folded ? " folded" : "")
              << " -> " << c.Code;
}

class NoteHitTestTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(NoteHitTestTest, GivesTheZone) {
    const auto& c = GetParam();
    // HTCLIENT goes in as the inherited answer, so a case that expects HTCLIENT says that no zone
    // claimed the point.
    EXPECT_EQ(NoteHitTest(c.X, c.Y, c.W, c.H, c.Folded, HTCLIENT), c.Code);
}

constexpr int W = 100;
constexpr int H = 60;
// The height for folded cases. One case at the end is folded but has the full height H.
constexpr int F = NoteFoldedHeight;

// The cases lie on both sides of each border. At W = 100 and y = 5, x = 93 is the last caption
// pixel and x = 94 is already client: the corner ends at y = 4 and the right edge starts at x =
// 97. With a height of 24 the bottom-left corner starts at y = 24 - 5 = 19, so y = 18 is still the
// left edge.
INSTANTIATE_TEST_SUITE_P(
    Zones, NoteHitTestTest,
    ::testing::Values(
        // Corner over caption; a folded note only has the caption.
        HitCase{4, 4, W, H, false, HTTOPLEFT}, HitCase{4, 4, W, F, true, HTCAPTION},
        // Caption strip: x in [3, W-6), y in [3, 12).
        HitCase{20, 3, W, H, false, HTCAPTION}, HitCase{20, 11, W, H, false, HTCAPTION},
        HitCase{20, 12, W, H, false, HTCLIENT}, HitCase{20, 13, W, H, false, HTCLIENT},
        HitCase{W - 7, 5, W, H, false, HTCAPTION}, HitCase{W - 6, 5, W, H, false, HTCLIENT},
        HitCase{5, 7, W, H, false, HTCAPTION}, HitCase{3, 7, W, F, true, HTCAPTION},
        // Edges, 3 wide.
        HitCase{2, 10, W, H, false, HTLEFT}, HitCase{0, 30, W, H, false, HTLEFT},
        HitCase{3, 30, W, H, false, HTCLIENT}, HitCase{W - 3, 30, W, H, false, HTRIGHT},
        HitCase{W - 4, 30, W, H, false, HTCLIENT}, HitCase{W - 1, 8, W, H, false, HTRIGHT},
        HitCase{50, H - 3, W, H, false, HTBOTTOM}, HitCase{50, H - 4, W, H, false, HTCLIENT},
        HitCase{50, 0, W, H, false, HTTOP}, HitCase{50, 2, W, H, false, HTTOP},
        // Corners, 5 × 5.
        HitCase{0, 0, W, H, false, HTTOPLEFT}, HitCase{5, 2, W, H, false, HTTOP},
        HitCase{W - 5, 4, W, H, false, HTTOPRIGHT}, HitCase{W - 6, 1, W, H, false, HTTOP},
        HitCase{4, H - 5, W, H, false, HTBOTTOMLEFT}, HitCase{4, H - 6, W, H, false, HTCLIENT},
        HitCase{W - 1, H - 1, W, H, false, HTBOTTOMRIGHT}, HitCase{W - 5, H - 5, W, H, false, HTBOTTOMRIGHT},
        // On the smallest note the bottom-left corner reaches up to y = 19.
        HitCase{2, 20, W, 24, false, HTBOTTOMLEFT}, HitCase{2, 18, W, 24, false, HTLEFT},
        // A folded note has no resize zones.
        HitCase{0, 0, W, F, true, HTCLIENT}, HitCase{W - 1, 7, W, F, true, HTCLIENT},
        HitCase{50, F - 1, W, F, true, HTCLIENT}, HitCase{W - 1, F - 1, W, F, true, HTCLIENT},
        // The body.
        HitCase{50, 30, W, H, false, HTCLIENT}, HitCase{50, 30, W, H, true, HTCLIENT}));

// Another inherited answer shows that it is passed through and that HTCLIENT is not built in. The
// last two checks show that a zone still wins over it.
TEST(NoteHitTestTest, OutsideEveryZoneTheInheritedAnswerStands) {
    EXPECT_EQ(NoteHitTest(50, 30, W, H, false, HTNOWHERE), HTNOWHERE);
    EXPECT_EQ(NoteHitTest(0, 0, W, F, true, HTNOWHERE), HTNOWHERE);
    EXPECT_EQ(NoteHitTest(50, 5, W, H, false, HTNOWHERE), HTCAPTION);
    EXPECT_EQ(NoteHitTest(0, 30, W, H, false, HTNOWHERE), HTLEFT);
}

// ---- Layout -----------------------------------------------------------------------------------------------

struct LayoutCase {
    int W, H;
    TNoteLayout Layout;
};

class NoteLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(NoteLayoutTest, PlacesBarLabelAndBody) {
    const auto& c = GetParam();
    // The layout depends on the note's size alone; no folded flag is passed, so a low height has
    // to be enough to give an empty body.
    const TNoteLayout l = NoteLayout(c.W, c.H);
    EXPECT_EQ(l.ButtonBarLeft, c.Layout.ButtonBarLeft);
    EXPECT_EQ(l.ButtonBarTop, c.Layout.ButtonBarTop);
    EXPECT_EQ(l.LabelWidth, c.Layout.LabelWidth);
    EXPECT_EQ(l.BodyLeft, c.Layout.BodyLeft);
    EXPECT_EQ(l.BodyTop, c.Layout.BodyTop);
    EXPECT_EQ(l.BodyWidth, c.Layout.BodyWidth);
    EXPECT_EQ(l.BodyHeight, c.Layout.BodyHeight);
}

// The numbers follow from the size: the bar starts at W - 47, the label is 6 narrower than that,
// and the body is W - 6 wide and H - 18 high. For 198 x 115 this gives 151, 145, 192 and 97. The
// label's width may become negative (50 gives -3), but the body's height stops at 0: a height of
// 17 would give -1.
INSTANTIATE_TEST_SUITE_P(
    Sizes, NoteLayoutTest,
    ::testing::Values(
        //                                bar left, top, label, body left, top, width, height
        LayoutCase{198, 115, TNoteLayout{151, 2, 145, 3, 14, 192, 97}},
        LayoutCase{300, 200, TNoteLayout{253, 2, 247, 3, 14, 294, 182}},
        // Smallest note: no room for the label.
        LayoutCase{50, 24, TNoteLayout{3, 2, -3, 3, 14, 44, 6}},
        LayoutCase{53, 24, TNoteLayout{6, 2, 0, 3, 14, 47, 6}},
        // Folded or nearly so: the body has no height, never a negative one.
        LayoutCase{200, 14, TNoteLayout{153, 2, 147, 3, 14, 194, 0}},
        LayoutCase{200, 17, TNoteLayout{153, 2, 147, 3, 14, 194, 0}},
        LayoutCase{200, 19, TNoteLayout{153, 2, 147, 3, 14, 194, 1}}));
