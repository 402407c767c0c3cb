// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a widget drawn on a screen of twice the density is its ordinary picture with every pixel doubled:
// the lines, frames and symbols drawn in code scale as one and stay sharp.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <string>

// The widget drawn at Ratio device pixels per pixel; with Flags, without its children (whose text is drawn
// anew at each density, not doubled).
inline QImage Rendered(QWidget* Widget, int Ratio, QWidget::RenderFlags Flags) {
    QPixmap pixmap(Widget->size() * Ratio);
    pixmap.setDevicePixelRatio(Ratio);
    pixmap.fill(Qt::magenta);
    Widget->render(&pixmap, QPoint(), QRegion(), Flags);
    return pixmap.toImage();
}

// Empty when the widget at twice the density is its ordinary picture doubled; else the first pixel that is
// not.
inline std::string DoubledExactly(QWidget* Widget,
                                  QWidget::RenderFlags Flags = QWidget::DrawWindowBackground |
                                                               QWidget::DrawChildren) {
    const QImage one = Rendered(Widget, 1, Flags);
    const QImage two = Rendered(Widget, 2, Flags);
    for (int y = 0; y < two.height(); ++y)
        for (int x = 0; x < two.width(); ++x)
            if (two.pixel(x, y) != one.pixel(x / 2, y / 2))
                return "device pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                       QColor(two.pixel(x, y)).name().toStdString() + ", not " +
                       QColor(one.pixel(x / 2, y / 2)).name().toStdString();
    return {};
}
