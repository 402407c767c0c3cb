// SPDX-License-Identifier: GPL-3.0-or-later
// The geometry of a note window: its layout for a size, and which zone of it a point is in.
#pragma once

constexpr int NoteMinWidth = 50;
constexpr int NoteMinHeight = 24;
constexpr int NoteFoldedHeight = 14; // the caption strip
constexpr int NoteButtonBarWidth = 45;
constexpr int NoteButtonBarHeight = 11;
constexpr int NoteLabelLeft = 4;
constexpr int NoteLabelTop = 1;
constexpr int NoteLabelHeight = 12;

struct TNoteLayout {
    int ButtonBarLeft;
    int ButtonBarTop;
    int LabelWidth; // zero or less: no label
    int BodyLeft;
    int BodyTop;
    int BodyWidth;
    int BodyHeight; // never below zero
};

// The places of the caption label, the button bar and the body for a window W × H.
TNoteLayout NoteLayout(int W, int H);

// The hit-test code for the point (X, Y) of a window W × H, relative to its top-left corner. Inherited is
// the window system's own answer for the point. A folded note can be moved but not resized.
int NoteHitTest(int X, int Y, int W, int H, bool IsMinimized, int Inherited);
