// SPDX-License-Identifier: GPL-3.0-or-later
// System colours resolved against the desktop's palette, and colours as Qt takes them.
#pragma once

#include "Colors.h"

#include <cstdint>

class QColor;

// The current RGB value (0x00BBGGRR) of a system colour, taken from the application palette; without a
// GUI application, the classic desktop colours.
std::uint32_t GetSysColor(int Index);

// A colour with a system colour replaced by its current RGB value.
TColor ColorToRGB(TColor Color);

QColor TColorToQColor(TColor Color);
TColor QColorToTColor(const QColor& Color);
