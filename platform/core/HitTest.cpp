// SPDX-License-Identifier: GPL-3.0-or-later
#include "HitTest.h"

#include <algorithm>

// Maps a zone code to the edges it moves, and from these to a dragged geometry; the pointer shape
// has its own table. DraggedGeometry works from the starting rectangle and the whole movement, so
// clamping at the minimum never builds up.
Qt::Edges HitTestEdges(int Code) {
    switch (Code) {
    case HTLEFT: return Qt::LeftEdge;
    case HTRIGHT: return Qt::RightEdge;
    case HTTOP: return Qt::TopEdge;
    case HTBOTTOM: return Qt::BottomEdge;
    case HTTOPLEFT: return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT: return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT: return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
    }
}

QRect DraggedGeometry(QRect Start, int Code, QPoint Delta, QSize Minimum) {
    if (Code == HTCAPTION) return Start.translated(Delta);
    QRect g = Start;
    const Qt::Edges edges = HitTestEdges(Code);
    // The right edge stays put. QRect's right() is left + width - 1, hence the + 1: from left 100,
    // width 200 and minimum 50, left stops at 250.
    if (edges & Qt::LeftEdge) g.setLeft(std::min(g.left() + Delta.x(), g.right() + 1 - Minimum.width()));
    if (edges & Qt::RightEdge) g.setWidth(std::max(Minimum.width(), g.width() + Delta.x()));
    if (edges & Qt::TopEdge) g.setTop(std::min(g.top() + Delta.y(), g.bottom() + 1 - Minimum.height()));
    if (edges & Qt::BottomEdge) g.setHeight(std::max(Minimum.height(), g.height() + Delta.y()));
    return g;
}

Qt::CursorShape HitTestCursor(int Code) {
    switch (Code) {
    case HTLEFT:
    case HTRIGHT: return Qt::SizeHorCursor;
    case HTTOP:
    case HTBOTTOM: return Qt::SizeVerCursor;
    // The F diagonal runs from top left to bottom right.
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return Qt::SizeFDiagCursor;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
    }
}
