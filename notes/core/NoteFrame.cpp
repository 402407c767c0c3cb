// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoteFrame.h"

#include "HitTest.h"

#include <algorithm>

// Computes where the parts of a note window lie and which move or resize zone a point is in, from
// the window's size alone. A window 200 × 100 gets its button bar at 153, a label 147 wide and a
// body 194 × 82.
TNoteLayout NoteLayout(int W, int H) {
    TNoteLayout l{};
    l.ButtonBarTop = 2;
    l.ButtonBarLeft = W - NoteButtonBarWidth - 2;
    l.LabelWidth = W - (NoteLabelLeft + NoteButtonBarWidth + 4);
    l.BodyTop = 14;
    l.BodyLeft = 3;
    l.BodyWidth = W - 6;
    l.BodyHeight = std::max(0, H - 18);
    return l;
}

namespace {
// The upper bounds are exclusive.
bool In(int X, int Y, int X0, int X1, int Y0, int Y1) { return X >= X0 && X < X1 && Y >= Y0 && Y < Y1; }
} // namespace

int NoteHitTest(int X, int Y, int W, int H, bool IsMinimized, int Inherited) {
    // A point in no zone keeps this answer.
    int result = Inherited;
    if (In(X, Y, 3, W - 6, 3, 12)) result = HTCAPTION;
    if (IsMinimized) return result;
    // Later zones win: the edges over the caption, the 5 × 5 corners over the edges.
    if (In(X, Y, 0, 3, 0, H)) result = HTLEFT;
    if (In(X, Y, W - 3, W, 0, H)) result = HTRIGHT;
    if (In(X, Y, 0, W, H - 3, H)) result = HTBOTTOM;
    if (In(X, Y, 0, W, 0, 3)) result = HTTOP;
    // The point (4, 4) lies in the caption too, but ends as the top-left corner.
    if (In(X, Y, 0, 5, 0, 5)) result = HTTOPLEFT;
    if (In(X, Y, W - 5, W, 0, 5)) result = HTTOPRIGHT;
    if (In(X, Y, 0, 5, H - 5, H)) result = HTBOTTOMLEFT;
    if (In(X, Y, W - 5, W, H - 5, H)) result = HTBOTTOMRIGHT;
    return result;
}
