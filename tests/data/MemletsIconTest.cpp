// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon as the programs load it from their resources.
#include "MemletsIcon.h"

#include <QColor>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {
QImage Drawn(const QIcon& Icon, int Size) {
    return Icon.pixmap(QSize(Size, Size)).toImage().convertToFormat(QImage::Format_ARGB32);
}
} // namespace

// Each size the desktop and the tray ask for is there as drawn for it, not scaled from another: the corner is
// clear, the caption strip navy and the paper yellow.
TEST(MemletsIconTest, EverySizeIsItsOwnPicture) {
    const QIcon icon = MemletsIcon();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const QImage image = Drawn(icon, size);
        ASSERT_EQ(image.size(), QSize(size, size));
        // A point of the 32-unit grid, at this size.
        const auto at = [&](double X, double Y) {
            return image.pixelColor(int(X * size / 32), int(Y * size / 32));
        };
        EXPECT_EQ(at(0.5, 0.5).alpha(), 0);
        EXPECT_EQ(at(10.5, 5.5), QColor(0x00, 0x00, 0x80));
        EXPECT_EQ(at(10.5, 9.5), QColor(0xFF, 0xFF, 0x00));
    }
}

// Every edge lies on the 32-unit grid: at 32 pixels each unit is one pixel of one colour, the same as the
// middle of its 8 x 8 block at 256 pixels, with no blended pixel between two colours.
TEST(MemletsIconTest, At32PixelsEachUnitIsOnePixel) {
    const QIcon icon = MemletsIcon();
    const QImage small = Drawn(icon, 32);
    const QImage large = Drawn(icon, 256);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(small.pixel(x, y), large.pixel(8 * x + 4, 8 * y + 4)) << "at " << x << "," << y;
}
