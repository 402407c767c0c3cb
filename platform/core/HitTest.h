// SPDX-License-Identifier: GPL-3.0-or-later
// Hit-test codes of the window system, and what they mean for moving and resizing a window.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

// "HT": what part of a window a point is in: nowhere, the inside, the caption (moves the window), and the
// edges and corners (resize it).
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTLEFT = 10;
constexpr int HTRIGHT = 11;
constexpr int HTTOP = 12;
constexpr int HTTOPLEFT = 13;
constexpr int HTTOPRIGHT = 14;
constexpr int HTBOTTOM = 15;
constexpr int HTBOTTOMLEFT = 16;
constexpr int HTBOTTOMRIGHT = 17;

// The edges that a drag in a resize zone moves; none for any other code.
Qt::Edges HitTestEdges(int Code);

// The geometry of a window that was at Start when a drag began in zone Code and has moved by Delta since: the
// caption moves the window, an edge or corner moves that edge or those edges, never below Minimum; any other
// zone leaves it at Start.
QRect DraggedGeometry(QRect Start, int Code, QPoint Delta, QSize Minimum);

// The pointer shape over a zone.
Qt::CursorShape HitTestCursor(int Code);
