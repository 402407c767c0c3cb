#include "NotePlacement.h"

QPoint PlaceOffOtherNotes(QPoint Place, const std::vector<QPoint>& Others) {
    for (const QPoint other : Others) {
        if (Place.x() == other.x()) Place.rx() += NewNoteStep;
        if (Place.y() == other.y()) Place.ry() += NewNoteStep;
    }
    return Place;
}

QPoint CenterOnPoint(QSize Size, QPoint Point, QSize Screen) {
    int left = Point.x() - Size.width() / 2;
    if (left < 0) left = 0;
    if (Screen.width() < left + Size.width()) left = Screen.width() - Size.width();
    int top = Point.y() - Size.height() / 2;
    if (top < 0) top = 0;
    if (Screen.height() < top + Size.height()) top = Screen.height() - Size.height();
    return {left, top};
}
