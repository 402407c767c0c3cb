// The caption strip's buttons: their raised and pressed faces and their symbols, on screens of any density.
#include "SpeedButton.h"

#include "ScaledRendering.h"

#include <gtest/gtest.h>

TEST(SpeedButtonTest, FaceAndSymbolScaleAsOneOnADenseScreen) {
    TSpeedButton button;
    button.SetGlyph(GlyphFromPixels({{0, 0}, {6, 0}, {3, 3}, {0, 6}, {6, 6}}));
    for (const bool down : {false, true}) {
        SCOPED_TRACE(down ? "pressed" : "raised");
        button.setDown(down);
        EXPECT_EQ(DoubledExactly(&button), "");
    }
}
