// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpeedButton.h"

#include "SysColors.h"

#include <QPainter>

TSpeedButton::TSpeedButton(QWidget* Parent) : QAbstractButton(Parent) {
    // Sized without a fixed size: that costs every button a block of extra data (0.5 kB), four to a note.
    resize(sizeHint());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Reached by the keyboard, never by a click: a click leaves the focus in the text it was in.
    setFocusPolicy(Qt::TabFocus);
}

void TSpeedButton::SetGlyph(const TGlyph& Glyph) {
    FGlyph = Glyph;
    update();
}

void TSpeedButton::paintEvent(QPaintEvent*) {
    // Whole pixels are filled, never drawn with a pen: on a screen of any density the face and the symbol
    // then scale as one, each pixel a sharp square.
    QPainter p(this);
    const int w = width();
    const int h = height();
    const bool down = isDown();
    p.fillRect(rect(), TColorToQColor(clBtnFace));
    // A raised face: light along the top and left, shadow along the bottom and right; reversed while pressed.
    const QColor light = TColorToQColor(clBtnHighlight);
    const QColor shadow = TColorToQColor(clBtnShadow);
    const QColor topLeft = down ? shadow : light;
    const QColor bottomRight = down ? light : QColor(Qt::black);
    p.fillRect(0, 0, w - 1, 1, topLeft);
    p.fillRect(0, 0, 1, h - 1, topLeft);
    p.fillRect(0, h - 1, w, 1, bottomRight);
    p.fillRect(w - 1, 0, 1, h, bottomRight);
    if (!down) {
        p.fillRect(1, h - 2, w - 2, 1, shadow);
        p.fillRect(w - 2, 1, 1, h - 2, shadow);
    }
    // The keyboard's focus: a frame in the highlight colour around the face.
    if (hasFocus()) {
        const QColor focus = TColorToQColor(clHighlight);
        p.fillRect(0, 0, w, 1, focus);
        p.fillRect(0, h - 1, w, 1, focus);
        p.fillRect(0, 0, 1, h, focus);
        p.fillRect(w - 1, 0, 1, h, focus);
    }
    const int ox = (w - 7) / 2 + (down ? 1 : 0);
    const int oy = (h - 7) / 2 + (down ? 1 : 0);
    // The symbol in the button text's colour: black on the classic grey face, light on a dark one.
    const QColor ink = isEnabled() ? TColorToQColor(clBtnText) : shadow;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            if (FGlyph.Pixel(c, r)) p.fillRect(ox + c, oy + r, 1, 1, ink);
}
