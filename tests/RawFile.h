// SPDX-License-Identifier: GPL-3.0-or-later
// A file's bytes as they are, read and written without any decoding.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

// The bytes of the file at Path; empty when it cannot be read.
inline std::string ReadRaw(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file at Path by Data.
inline void WriteRaw(const std::string& Path, std::string_view Data) {
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out.write(Data.data(), static_cast<std::streamsize>(Data.size()));
}
