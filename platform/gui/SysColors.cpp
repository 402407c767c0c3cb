// SPDX-License-Identifier: GPL-3.0-or-later
#include "SysColors.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace {
// Red goes in the lowest byte: Rgb(0, 0, 128) gives 0x00800000. Nothing is masked, so each part
// must be 0 to 255 or it spills into the next.
constexpr std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
           (static_cast<std::uint32_t>(b) << 16);
}

// An index not listed here comes out black, which is also how COLOR_WINDOWTEXT and COLOR_BTNTEXT
// get their classic colour.
std::uint32_t ClassicColor(int Index) {
    switch (Index) {
    case COLOR_ACTIVECAPTION: return Rgb(0, 0, 128);
    case COLOR_INACTIVECAPTION: return Rgb(128, 128, 128);
    case COLOR_WINDOW: return Rgb(255, 255, 255);
    case COLOR_CAPTIONTEXT: return Rgb(255, 255, 255);
    case COLOR_HIGHLIGHT: return Rgb(0, 0, 128);
    case COLOR_HIGHLIGHTTEXT: return Rgb(255, 255, 255);
    case COLOR_BTNFACE: return Rgb(192, 192, 192);
    case COLOR_BTNSHADOW: return Rgb(128, 128, 128);
    case COLOR_BTNHIGHLIGHT: return Rgb(255, 255, 255);
    default: return Rgb(0, 0, 0);
    }
}

// Writes out only when it returns true; on false GetSysColor falls back to ClassicColor.
bool PaletteColor(int Index, QColor& out) {
    const QPalette pal = QGuiApplication::palette();
    switch (Index) {
    case COLOR_ACTIVECAPTION: out = pal.color(QPalette::Active, QPalette::Highlight); return true;
    // darker(140) divides the brightness by 1.4, so a grey of 140 becomes 100.
    case COLOR_INACTIVECAPTION:
        // Dark enough that the caption text stays readable on it.
        out = pal.color(QPalette::Inactive, QPalette::Dark).darker(140);
        return true;
    case COLOR_WINDOW: out = pal.color(QPalette::Active, QPalette::Base); return true;
    case COLOR_WINDOWTEXT: out = pal.color(QPalette::Active, QPalette::Text); return true;
    case COLOR_CAPTIONTEXT: out = pal.color(QPalette::Active, QPalette::HighlightedText); return true;
    case COLOR_HIGHLIGHT: out = pal.color(QPalette::Active, QPalette::Highlight); return true;
    case COLOR_HIGHLIGHTTEXT: out = pal.color(QPalette::Active, QPalette::HighlightedText); return true;
    case COLOR_BTNFACE: out = pal.color(QPalette::Active, QPalette::Button); return true;
    case COLOR_BTNSHADOW: out = pal.color(QPalette::Active, QPalette::Dark); return true;
    case COLOR_BTNTEXT: out = pal.color(QPalette::Active, QPalette::ButtonText); return true;
    case COLOR_BTNHIGHLIGHT: out = pal.color(QPalette::Active, QPalette::Light); return true;
    default: return false;
    }
}
} // namespace

std::uint32_t GetSysColor(int Index) {
    QColor c;
    // The cast gives null without an application and also for a plain QCoreApplication. It is
    // tested first because the palette needs a GUI application.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && PaletteColor(Index, c))
        return Rgb(c.red(), c.green(), c.blue());
    return ClassicColor(Index);
}

// A negative value stands for a system colour with its index in the low byte; others pass
// unchanged, so resolving twice does no harm.
TColor ColorToRGB(TColor Color) { return Color < 0 ? static_cast<TColor>(GetSysColor(Color & 0xFF)) : Color; }

// System colours are resolved before the bytes are split: 0x00800000 gives red 0, green 0, blue
// 128, fully opaque.
QColor TColorToQColor(TColor Color) {
    const auto rgb = static_cast<std::uint32_t>(ColorToRGB(Color));
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Alpha is dropped. A system colour that went through TColorToQColor comes back as a fixed RGB
// value and no longer follows the palette.
TColor QColorToTColor(const QColor& Color) {
    return static_cast<TColor>(Rgb(Color.red(), Color.green(), Color.blue()));
}
