// SPDX-License-Identifier: GPL-3.0-or-later
// Settings files as Windows editors write them in UTF-16LE.
#pragma once

#include <string>
#include <string_view>

// Text as a UTF-16LE file: the mark FF FE, then the units low byte first. Lone surrogates go in as they are.
inline std::string Utf16Le(std::u16string_view Text) {
    std::string out = "\xFF\xFE";
    for (const char16_t unit : Text) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}
