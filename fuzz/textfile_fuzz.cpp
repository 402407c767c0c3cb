// SPDX-License-Identifier: GPL-3.0-or-later
// The text-file reader on any bytes: UTF-8 check, Windows-1252 fallback, cutting and line splitting.
//
// Besides running clean under the sanitizers: IsValidUtf8 agrees with the C library's converter; DecodeText
// and Cp1252ToUtf8 give valid UTF-8 and DecodeText leaves valid UTF-8 as it is; Utf8Prefix gives the longest
// prefix within its limit that splits no character; SplitLineViews gives the text back line by line with
// nothing but the line ends left out, and SplitLines the same up to the first zero byte.
#include "TextFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <string>
#include <string_view>
#include <vector>

namespace {
void Require(bool Condition, const char* What) {
    if (Condition) return;
    std::fprintf(stderr, "property broken: %s\n", What);
    std::abort();
}

// glibc's UTF-8 decoder, which refuses overlong forms, surrogates and codes above U+10FFFF as well.
bool ConverterTakes(std::string_view Bytes) {
    static const iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
    Require(converter != reinterpret_cast<iconv_t>(-1), "iconv opens");
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    std::string in(Bytes);
    std::vector<char> out(4 * Bytes.size() + 4);
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    return iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
           inLeft == 0;
}

std::size_t SequenceLength(unsigned char Lead) {
    return Lead < 0x80 ? 1 : Lead >= 0xF0 ? 4 : Lead >= 0xE0 ? 3 : 2;
}

void CheckPrefix(std::string_view Utf8, std::size_t MaxBytes) {
    const std::string_view prefix = Utf8Prefix(Utf8, MaxBytes);
    Require(prefix.data() == Utf8.data(), "the prefix starts the text");
    Require(prefix.size() <= MaxBytes, "the prefix keeps to its limit");
    Require(IsValidUtf8(prefix), "the prefix splits no character");
    if (prefix.size() < Utf8.size())
        Require(prefix.size() + SequenceLength(static_cast<unsigned char>(Utf8[prefix.size()])) > MaxBytes,
                "the prefix is the longest");
}

void CheckLines(std::string_view Text, const std::vector<std::string_view>& Lines) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        Require(pos < Text.size(), "a line end at the end adds no line");
        const std::string_view line = Lines[i];
        Require(line.find_first_of("\r\n") == std::string_view::npos, "a line holds no line end");
        Require(Text.substr(pos, line.size()) == line, "lines come in order");
        pos += line.size();
        if (pos == Text.size()) {
            Require(i + 1 == Lines.size(), "nothing after the end");
            break;
        }
        Require(Text[pos] == '\r' || Text[pos] == '\n', "a line ends at a line end");
        pos += Text.substr(pos, 2) == "\r\n" ? 2 : 1;
    }
    Require(pos == Text.size(), "the lines cover the text");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Bytes, std::size_t Size) {
    const std::string_view bytes(reinterpret_cast<const char*>(Bytes), Size);

    const bool valid = IsValidUtf8(bytes);
    Require(valid == ConverterTakes(bytes), "IsValidUtf8 agrees with iconv");
    const std::string decoded = DecodeText(bytes);
    Require(IsValidUtf8(decoded), "DecodeText gives UTF-8");
    if (valid) Require(decoded == bytes, "valid UTF-8 is kept");
    Require(IsValidUtf8(Cp1252ToUtf8(bytes)), "Cp1252ToUtf8 gives UTF-8");

    // Limits at every byte of short texts, at a few places of longer ones.
    const std::size_t step = decoded.size() < 64 ? 1 : decoded.size() / 16;
    for (std::size_t max = 0; max <= decoded.size() + 1; max += step)
        CheckPrefix(decoded, max);
    // Never more than asked, also where the bytes are no UTF-8.
    for (std::size_t max = 0; max <= bytes.size(); max += step)
        Require(Utf8Prefix(bytes, max).size() <= max, "the prefix keeps to its limit");

    CheckLines(bytes, SplitLineViews(bytes));
    const std::string_view beforeZero = bytes.substr(0, bytes.find('\0'));
    const std::vector<std::string> lines = SplitLines(bytes);
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    CheckLines(beforeZero, views);
    return 0;
}
