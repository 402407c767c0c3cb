// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotePlacement.h"

#include "NoteFrame.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

// Calculates positions only; moving the windows is left to the caller. PlaceNewNote starts from
// PlaceOffOtherNotes and searches the work area only when that place does not fit, while
// KeptInReach picks a screen by SquaredDistance and moves the note with ClampInto. The order of
// Others counts: from (100, 100), notes at (100, 100) and then (114, 114) lead to (128, 128), but
// in reverse order to (114, 114).
QPoint PlaceOffOtherNotes(QPoint Place, const std::vector<QPoint>& Others) {
    for (const QPoint other : Others) {
        if (Place.x() == other.x()) Place.rx() += NewNoteStep;
        if (Place.y() == other.y()) Place.ry() += NewNoteStep;
    }
    return Place;
}

QPoint PlaceNewNote(QPoint Place, QSize Size, const std::vector<QPoint>& Others, QRect WorkArea,
                    QRect Avoid) {
    const QPoint cascaded = PlaceOffOtherNotes(Place, Others);
    const auto fits = [&](QPoint At) {
        const QRect note(At, Size);
        return WorkArea.contains(note) && !note.intersects(Avoid);
    };
    if (WorkArea.isEmpty() || fits(cascaded)) return cascaded;
    // The room left beside and below the note; negative when the note is larger than the work
    // area.
    const int across = WorkArea.width() - Size.width();
    const int down = WorkArea.height() - Size.height();
    if (across < 0 || down < 0) return WorkArea.topLeft();

    std::vector<QPoint> taken = Others;
    // Sorting and the binary search below must use this same order.
    const auto byPlace = [](QPoint A, QPoint B) { return std::pair(A.x(), A.y()) < std::pair(B.x(), B.y()); };
    std::sort(taken.begin(), taken.end(), byPlace);
    std::optional<QPoint> firstFitting;
    for (int round = 0; round * NewNoteRoundStep <= across; ++round) {
        for (int step = 0; step * NewNoteStep <= down; ++step) {
            const QPoint offset(round * NewNoteRoundStep + step * NewNoteStep, step * NewNoteStep);
            // Later steps of the round lie further right still, so the round is over.
            if (offset.x() > across) break;
            const QPoint at = WorkArea.topLeft() + offset;
            if (!fits(at)) continue;
            if (!std::binary_search(taken.begin(), taken.end(), at, byPlace)) return at;
            if (!firstFitting) firstFitting = at;
        }
    }
    // Without a fitting place, as when Avoid is in the way everywhere, the corner has to do.
    return firstFitting.value_or(WorkArea.topLeft());
}

QPoint CenterOnPoint(QSize Size, QPoint Point, QSize Screen) {
    int left = Point.x() - Size.width() / 2;
    if (left < 0) left = 0;
    // Tested after the left edge, so it wins for a window too wide: 120 on a screen of 100 gives
    // -20.
    if (Screen.width() < left + Size.width()) left = Screen.width() - Size.width();
    int top = Point.y() - Size.height() / 2;
    if (top < 0) top = 0;
    if (Screen.height() < top + Size.height()) top = Screen.height() - Size.height();
    return {left, top};
}

namespace {
// The square of the distance between two rectangles; 0 when they overlap or touch.
std::int64_t SquaredDistance(const QRect& A, const QRect& B) {
    // left() + width() is the edge just past the rectangle, where QRect's right() is one less. The
    // 64-bit type keeps the squares from overflowing.
    const std::int64_t dx =
        std::max({0, B.left() - (A.left() + A.width()), A.left() - (B.left() + B.width())});
    const std::int64_t dy = std::max({0, B.top() - (A.top() + A.height()), A.top() - (B.top() + B.height())});
    return dx * dx + dy * dy;
}

// Start, moved the least so that a length of Length starting there lies within Low .. Low + Room where it
// fits, and starts at Low where it does not.
int ClampInto(int Start, int Length, int Low, int Room) {
    // Also keeps the bounds of clamp in order. Otherwise a start of 1900 with length 200 in 0 ..
    // 1920 becomes 1720.
    if (Length >= Room) return Low;
    return std::clamp(Start, Low, Low + Room - Length);
}
} // namespace

QRect KeptInReach(QRect Note, const std::vector<QRect>& Screens) {
    const QRect strip(Note.left(), Note.top(), Note.width(), std::min(Note.height(), NoteFoldedHeight));
    const QRect* nearest = nullptr;
    for (const QRect& screen : Screens) {
        if (screen.intersects(strip)) return Note;
        // Of equally near screens the first one stays.
        if (!nearest || SquaredDistance(strip, screen) < SquaredDistance(strip, *nearest)) nearest = &screen;
    }
    if (!nearest) return Note;
    // The strip chose the screen, but the whole note is fitted onto it.
    Note.moveTo(ClampInto(Note.left(), Note.width(), nearest->left(), nearest->width()),
                ClampInto(Note.top(), Note.height(), nearest->top(), nearest->height()));
    return Note;
}
