// SPDX-License-Identifier: GPL-3.0-or-later
// A font as the programs describe it: face, size in points, styles, colour and pitch.
#pragma once

#include "Colors.h"

#include <string>

enum class TFontPitch { fpDefault, fpVariable, fpFixed };

struct TFontData {
    std::string Name = "MS Sans Serif";
    int Size = 8;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    TColor Color = clBlack;
    TFontPitch Pitch = TFontPitch::fpDefault;
    bool operator==(const TFontData&) const = default;
};
