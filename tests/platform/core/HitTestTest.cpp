// SPDX-License-Identifier: GPL-3.0-or-later
// Moving and resizing a window by a zone of it.
#include "HitTest.h"

#include <gtest/gtest.h>

// Checks the rectangle that results from dragging a zone of a window by some distance. An edge
// zone moves its own edges and leaves the opposite ones in place, even when the minimum size stops
// it.
TEST(HitTestTest, DraggedGeometryMovesTheZonesEdgesAndKeepsTheMinimum) {
    // Spans 100 to 300 across and 100 to 220 down. Dragging the left edge by 400 therefore stops
    // at 300 - 50 = 250, and the top edge by 300 at 220 - 24 = 196.
    const QRect start(100, 100, 200, 120);
    const QSize minimum(50, 24);
    const struct {
        const char* Name;
        int Code;
        QPoint Delta;
        QRect Expected;
    } cases[] = {
        {"caption moves", HTCAPTION, {-30, 15}, {70, 115, 200, 120}},
        {"right edge grows", HTRIGHT, {25, 40}, {100, 100, 225, 120}},
        {"right edge stops at the minimum", HTRIGHT, {-500, 0}, {100, 100, 50, 120}},
        {"left edge keeps the right edge", HTLEFT, {30, 0}, {130, 100, 170, 120}},
        {"left edge stops at the minimum", HTLEFT, {400, 0}, {250, 100, 50, 120}},
        {"top edge keeps the bottom", HTTOP, {0, -20}, {100, 80, 200, 140}},
        {"top edge stops at the minimum", HTTOP, {0, 300}, {100, 196, 200, 24}},
        {"bottom right corner", HTBOTTOMRIGHT, {10, 10}, {100, 100, 210, 130}},
        {"top left corner", HTTOPLEFT, {-10, -10}, {90, 90, 210, 130}},
        {"the inside moves nothing", HTCLIENT, {10, 10}, start},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DraggedGeometry(start, c.Code, c.Delta, minimum), c.Expected) << c.Name;
}
