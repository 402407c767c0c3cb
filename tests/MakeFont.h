// SPDX-License-Identifier: GPL-3.0-or-later
// A font description for a test: a face, a size and a colour, the rest as a font has it by default.
#pragma once

#include "FontData.h"

inline TFontData Font(const char* Name, int Size, TColor Color = clBlack) {
    TFontData f;
    f.Name = Name;
    f.Size = Size;
    f.Color = Color;
    return f;
}
