// SPDX-License-Identifier: GPL-3.0-or-later
// The settings reader and writer on any file content, with or without a byte order mark.
//
// The input is the file. Keys are looked up and written under fixed names and under the first section and key
// names the file holds; the values written are the file's last line and its first bytes (line breaks
// included). Besides running clean under the sanitizers:
//   - a read gives the default, or at most 1023 bytes; from a UTF-16 file valid UTF-8;
//   - a write keeps the file's mark, its encoding and a stray last byte, and every line it did not mean to
//     change, byte for byte;
//   - for names the format can hold, the value written reads back (less outer blanks and one pair of quotes,
//     line breaks as blanks, cut to 1023 bytes), other keys read as before, and writing again changes
//     nothing.
#include "PrivateProfile.h"
#include "Require.h"
#include "TextFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {
const std::string Default = "<none>";

enum class TMark { None, Utf8, Utf16Le };

TMark MarkOf(std::string_view Data) {
    if (Data.starts_with("\xEF\xBB\xBF")) return TMark::Utf8;
    if (Data.starts_with("\xFF\xFE")) return TMark::Utf16Le;
    return TMark::None;
}

// The file's lines as code units (bytes, or UTF-16 units), split at CR LF, CR and LF, and the bytes that are
// no whole unit. Written independently of the reader's own decoding, so that it sees what a write loses.
struct TUnitLines {
    std::vector<std::u16string> Lines;
    std::string Tail;
};

TUnitLines UnitLines(std::string_view Data) {
    std::u16string units;
    TUnitLines result;
    switch (MarkOf(Data)) {
    case TMark::None:
        for (const char c : Data)
            units += static_cast<char16_t>(static_cast<unsigned char>(c));
        break;
    case TMark::Utf8:
        for (const char c : Data.substr(3))
            units += static_cast<char16_t>(static_cast<unsigned char>(c));
        break;
    case TMark::Utf16Le:
        Data.remove_prefix(2);
        for (std::size_t i = 0; i + 1 < Data.size(); i += 2)
            units += static_cast<char16_t>(static_cast<unsigned char>(Data[i]) |
                                           static_cast<unsigned char>(Data[i + 1]) << 8);
        result.Tail = Data.substr(Data.size() & ~std::size_t{1});
        break;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units[i] != u'\r' && units[i] != u'\n') continue;
        result.Lines.push_back(units.substr(start, i - start));
        if (units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < units.size()) result.Lines.push_back(units.substr(start));
    return result;
}

// A write replaces one line, inserts one, or appends a section header and a key: all other lines stay.
void RequireOtherLinesKept(std::string_view Before, std::string_view After) {
    const TUnitLines before = UnitLines(Before);
    const TUnitLines after = UnitLines(After);
    Require(before.Tail == after.Tail, "a stray last byte is kept");
    const auto& b = before.Lines;
    const auto& a = after.Lines;
    std::size_t head = 0;
    while (head < b.size() && head < a.size() && b[head] == a[head])
        ++head;
    std::size_t tail = 0;
    while (tail < b.size() - head && tail < a.size() - head &&
           b[b.size() - 1 - tail] == a[a.size() - 1 - tail])
        ++tail;
    const std::size_t changed = b.size() - head - tail;
    const std::size_t written = a.size() - head - tail;
    Require(changed <= 1 && written <= 2 && written >= changed, "a write changes no other line");
}

std::string_view Trim(std::string_view S) {
    while (!S.empty() && (S.front() == ' ' || S.front() == '\t'))
        S.remove_prefix(1);
    while (!S.empty() && (S.back() == ' ' || S.back() == '\t'))
        S.remove_suffix(1);
    return S;
}

std::string LinesJoined(std::string_view Text) {
    std::string s(Text);
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

std::string AsText(TMark Mark, std::string_view Bytes) {
    return Mark == TMark::Utf16Le ? DecodeText(Bytes) : std::string(Bytes);
}

// Names the file format can hold: one line, a section name without "]", a key without "=" that does not
// start as a comment or a section header.
bool Representable(TMark Mark, const std::string& Section, const std::string& Key) {
    const std::string section = AsText(Mark, Section);
    const std::string key = AsText(Mark, Key);
    const std::string_view k = Trim(key);
    return section.find_first_of("\r\n]") == std::string::npos &&
           key.find_first_of("\r\n=") == std::string::npos &&
           (k.empty() || (k.front() != ';' && k.front() != '['));
}

char Fold(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

bool SameName(TMark Mark, const std::string& A, const std::string& B) {
    const std::string a = AsText(Mark, A);
    const std::string b = AsText(Mark, B);
    const std::string_view x = Trim(a);
    const std::string_view y = Trim(b);
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (Fold(x[i]) != Fold(y[i])) return false;
    return true;
}

// What a value written reads back as.
std::string ReadBack(TMark Mark, const std::string& Value) {
    std::string text = AsText(Mark, LinesJoined(Value));
    std::string_view v = Trim(text);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (v.size() > MaxProfileValue)
        v = IsValidUtf8(v) ? Utf8Prefix(v, MaxProfileValue) : v.substr(0, MaxProfileValue);
    return std::string(v);
}

// The first section name and the first key name after it, found by a rough look at the bytes (the high
// bytes of UTF-16 dropped): names the fuzzer can change through the file itself.
std::pair<std::string, std::string> NamesIn(std::string_view Data) {
    std::string text;
    if (MarkOf(Data) == TMark::Utf16Le) {
        for (std::size_t i = 2; i < Data.size(); i += 2)
            text += Data[i];
    } else {
        text = Data;
    }
    const std::size_t open = text.find('[');
    if (open == std::string::npos) return {"Memlets", "Default"};
    const std::size_t close = text.find_first_of("]\r\n", open);
    const std::string section = text.substr(open + 1, close == std::string::npos ? close : close - open - 1);
    std::size_t line = text.find_first_of("\r\n", open);
    while (line != std::string::npos && line < text.size() && (text[line] == '\r' || text[line] == '\n'))
        ++line;
    if (line == std::string::npos || line >= text.size()) return {section, "Default"};
    const std::size_t eq = text.find_first_of("=\r\n", line);
    return {section, text.substr(line, eq == std::string::npos ? eq : eq - line)};
}

struct TName {
    std::string Section;
    std::string Key;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Bytes, std::size_t Size) {
    const std::string_view data(reinterpret_cast<const char*>(Bytes), Size);
    const TMark mark = MarkOf(data);

    const auto [section, key] = NamesIn(data);
    const std::vector<TName> names = {{"Memlets", "Default"}, {"Memlets", "NoCloseQuery"}, {section, key}};
    const std::size_t lastBreak = data.find_last_of("\r\n");
    const std::vector<std::string> values = {
        std::string(lastBreak == std::string_view::npos ? data : data.substr(lastBreak + 1)),
        std::string(data.substr(0, 2 * MaxProfileValue))};

    for (const TName& name : names) {
        const std::string read = GetProfileValue(data, name.Section, name.Key, Default);
        Require(read == Default || read.size() <= MaxProfileValue, "a value is at most 1023 bytes");
        Require(mark != TMark::Utf16Le || IsValidUtf8(read), "a value from UTF-16 is UTF-8");

        for (const std::string& value : values) {
            const std::string once = SetProfileValue(data, name.Section, name.Key, value);
            Require(MarkOf(once) == mark, "a write keeps the mark");
            RequireOtherLinesKept(data, once);
            if (!Representable(mark, name.Section, name.Key)) continue;

            Require(GetProfileValue(once, name.Section, name.Key, Default) == ReadBack(mark, value),
                    "the value written reads back");
            for (const TName& other : names)
                if (!SameName(mark, other.Section, name.Section) || !SameName(mark, other.Key, name.Key))
                    Require(GetProfileValue(once, other.Section, other.Key, Default) ==
                                GetProfileValue(data, other.Section, other.Key, Default),
                            "a write leaves the other keys");
            Require(SetProfileValue(once, name.Section, name.Key, value) == once,
                    "writing again changes nothing");
        }
    }
    return 0;
}
