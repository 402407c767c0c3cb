// SPDX-License-Identifier: GPL-3.0-or-later
// The caption strip's buttons: their raised and pressed faces and their symbols, on screens of any density.
#include "SpeedButton.h"

#include "ScaledRendering.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

TEST(SpeedButtonTest, FaceAndSymbolScaleAsOneOnADenseScreen) {
    TSpeedButton button;
    button.SetGlyph(GlyphFromPixels({{0, 0}, {6, 0}, {3, 3}, {0, 6}, {6, 6}}));
    for (const bool down : {false, true}) {
        SCOPED_TRACE(down ? "pressed" : "raised");
        button.setDown(down);
        EXPECT_EQ(DoubledExactly(&button), "");
    }
}

TEST(SpeedButtonTest, TheSymbolStandsOutOnTheFaceUnderALightAndADarkPalette) {
    const QPalette before = QApplication::palette();
    QPalette dark(QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, Qt::white);
    for (const QPalette& palette : {before, dark}) {
        QApplication::setPalette(palette);
        TSpeedButton button;
        button.SetGlyph(GlyphFromPixels({{3, 3}}));
        const QImage image = Rendered(&button, 1, QWidget::DrawWindowBackground);
        // The 7 × 7 symbol starts at 1, 1 of the 10 × 10 face.
        const int symbol = qGray(image.pixel(4, 4));
        const int face = qGray(image.pixel(3, 4));
        EXPECT_GT(std::abs(symbol - face), 128) << palette.color(QPalette::Button).name().toStdString();
    }
    QApplication::setPalette(before);
}
