#include "SpeedButton.h"

#include "SysColors.h"

#include <QPainter>

TSpeedButton::TSpeedButton(QWidget* Parent) : QAbstractButton(Parent) {
    setFixedSize(10, 10);
    setFocusPolicy(Qt::NoFocus);
}

void TSpeedButton::SetGlyph(const TGlyph& Glyph) {
    FGlyph = Glyph;
    update();
}

void TSpeedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width();
    const int h = height();
    const bool down = isDown();
    p.fillRect(rect(), TColorToQColor(clBtnFace));
    // A raised face: light along the top and left, shadow along the bottom and right; reversed while pressed.
    const QColor light = TColorToQColor(clBtnHighlight);
    const QColor shadow = TColorToQColor(clBtnShadow);
    p.setPen(down ? shadow : light);
    p.drawLine(0, 0, w - 2, 0);
    p.drawLine(0, 0, 0, h - 2);
    p.setPen(down ? light : QColor(Qt::black));
    p.drawLine(0, h - 1, w - 1, h - 1);
    p.drawLine(w - 1, 0, w - 1, h - 1);
    if (!down) {
        p.setPen(shadow);
        p.drawLine(1, h - 2, w - 2, h - 2);
        p.drawLine(w - 2, 1, w - 2, h - 2);
    }
    const int ox = (w - 7) / 2 + (down ? 1 : 0);
    const int oy = (h - 7) / 2 + (down ? 1 : 0);
    p.setPen(isEnabled() ? QColor(Qt::black) : shadow);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            if (FGlyph.Pixel(c, r)) p.drawPoint(ox + c, oy + r);
}
