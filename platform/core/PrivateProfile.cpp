// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateProfile.h"

#include "SysUtils.h"
#include "TextFile.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace {
constexpr std::size_t NoLine = static_cast<std::size_t>(-1);

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

std::size_t IndentOf(std::string_view S) {
    std::size_t i = 0;
    while (i < S.size() && IsBlank(S[i]))
        ++i;
    return i;
}

std::string_view Trim(std::string_view S) {
    S.remove_prefix(IndentOf(S));
    while (!S.empty() && IsBlank(S.back()))
        S.remove_suffix(1);
    return S;
}

// The name of the section a header line opens. A header without "]" takes the rest of the line as its name.
std::optional<std::string_view> SectionOf(std::string_view Line) {
    Line.remove_prefix(IndentOf(Line));
    if (Line.empty() || Line.front() != '[') return std::nullopt;
    Line.remove_prefix(1);
    return Trim(Line.substr(0, Line.find(']')));
}

struct KeyLine {
    std::size_t Indent;
    std::string_view Name;
    std::string_view Value;
};

// Call only for lines that are no section header.
std::optional<KeyLine> KeyOf(std::string_view Line) {
    const std::size_t indent = IndentOf(Line);
    if (indent < Line.size() && Line[indent] == ';') return std::nullopt;
    const std::size_t eq = Line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return KeyLine{indent, Trim(Line.substr(0, eq)), Trim(Line.substr(eq + 1))};
}

struct Place {
    std::size_t Header = NoLine;
    std::size_t Key = NoLine;
    std::size_t LastKey = NoLine;
};

// Only the first section of a name counts and only the first key of a name in it, as on Windows.
Place Find(const std::vector<std::string_view>& Lines, std::string_view Section, std::string_view Key) {
    Place place;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        if (const auto name = SectionOf(Lines[i])) {
            if (place.Header != NoLine) break;
            if (SameText(*name, Section)) place.Header = i;
            continue;
        }
        if (place.Header == NoLine) continue;
        if (const auto key = KeyOf(Lines[i])) {
            place.LastKey = i;
            if (place.Key == NoLine && SameText(key->Name, Key)) place.Key = i;
        }
    }
    return place;
}

std::string_view Unquote(std::string_view Value) {
    if (Value.size() >= 2 && (Value.front() == '"' || Value.front() == '\'') && Value.back() == Value.front())
        return Value.substr(1, Value.size() - 2);
    return Value;
}

std::string OnOneLine(std::string_view Text) {
    std::string line(Text);
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    return line;
}

enum class TProfileEncoding { Bytes, Utf8Marked, Utf16Le };

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LeMark = "\xFF\xFE";

// A settings file as the reader and the writer see it: its encoding and its text.
struct TProfileText {
    TProfileEncoding Encoding = TProfileEncoding::Bytes;
    // The bytes after the mark. From UTF-16, UTF-8 in which a lone surrogate stands as the three bytes of its
    // code, so that it goes back into the file as it was.
    std::string Text;
    // A byte after the last whole UTF-16 unit, written back after the text.
    std::string Tail;
};

bool IsHighSurrogate(char32_t U) { return U >= 0xD800 && U <= 0xDBFF; }

bool IsLowSurrogate(char32_t U) { return U >= 0xDC00 && U <= 0xDFFF; }

void AppendUnit(std::string& Out, char32_t Unit) {
    Out += static_cast<char>(Unit & 0xFF);
    Out += static_cast<char>(Unit >> 8);
}

TProfileText DecodeProfile(std::string_view Data) {
    TProfileText file;
    if (Data.starts_with(Utf8Mark)) {
        file.Encoding = TProfileEncoding::Utf8Marked;
        file.Text = Data.substr(Utf8Mark.size());
        return file;
    }
    if (!Data.starts_with(Utf16LeMark)) {
        file.Text = Data;
        return file;
    }
    file.Encoding = TProfileEncoding::Utf16Le;
    Data.remove_prefix(Utf16LeMark.size());
    const std::size_t units = Data.size() / 2;
    file.Tail = Data.substr(2 * units);
    const auto unit = [&](std::size_t I) {
        return static_cast<char32_t>(static_cast<unsigned char>(Data[2 * I]) |
                                     static_cast<unsigned char>(Data[2 * I + 1]) << 8);
    };
    file.Text.reserve(Data.size());
    for (std::size_t i = 0; i < units; ++i) {
        char32_t code = unit(i);
        if (IsHighSurrogate(code) && i + 1 < units && IsLowSurrogate(unit(i + 1))) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        }
        AppendUtf8(file.Text, code);
    }
    return file;
}

// Text is what DecodeProfile made, with lines of valid UTF-8 or ASCII put in, so every sequence in it is
// whole. A byte that starts none would stand for itself.
std::string ToUtf16Le(std::string_view Text) {
    std::string out;
    out.reserve(2 * Text.size());
    std::size_t i = 0;
    while (i < Text.size()) {
        const auto lead = static_cast<unsigned char>(Text[i]);
        std::size_t length = Utf8SequenceLength(lead);
        if (i + length > Text.size()) length = 1;
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(Text[i + k]) & 0x3F);
        i += length;
        if (code < 0x10000) {
            AppendUnit(out, code);
        } else {
            AppendUnit(out, 0xD800 + ((code - 0x10000) >> 10));
            AppendUnit(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string EncodeProfile(const TProfileText& File, std::string_view Text) {
    switch (File.Encoding) {
    case TProfileEncoding::Utf8Marked: return std::string(Utf8Mark) + std::string(Text);
    case TProfileEncoding::Utf16Le: return std::string(Utf16LeMark) + ToUtf16Le(Text) + File.Tail;
    case TProfileEncoding::Bytes: break;
    }
    return std::string(Text);
}

// A value read from a UTF-16 file as UTF-8 proper: a lone surrogate becomes U+FFFD.
std::string WithoutLoneSurrogates(std::string_view Text) {
    std::string out;
    out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '\xED' && i + 2 < Text.size() && static_cast<unsigned char>(Text[i + 1]) >= 0xA0) {
            out += "\xEF\xBF\xBD";
            i += 2;
        } else {
            out += Text[i];
        }
    }
    return out;
}

// Names and values given for a UTF-16 file are text: UTF-8, or Windows-1252 where they are not valid UTF-8.
std::string AsText(const TProfileText& File, std::string_view Bytes) {
    return File.Encoding == TProfileEncoding::Utf16Le ? DecodeText(Bytes) : std::string(Bytes);
}

bool IsMissing(const std::string& FileName) {
    std::error_code ec;
    return std::filesystem::status(FileName, ec).type() == std::filesystem::file_type::not_found;
}
} // namespace

// The lines are split by SplitLineViews, which keeps zero bytes: a write must not lose what follows one, and
// reading and writing must agree on which line holds a key.
std::string GetProfileValue(std::string_view Data, const std::string& Section, const std::string& Key,
                            const std::string& Default) {
    const TProfileText file = DecodeProfile(Data);
    const auto lines = SplitLineViews(file.Text);
    const Place place = Find(lines, Trim(AsText(file, Section)), Trim(AsText(file, Key)));
    if (place.Key == NoLine) return Default;

    const std::string_view stored = Unquote(KeyOf(lines[place.Key])->Value);
    std::string value =
        file.Encoding == TProfileEncoding::Utf16Le ? WithoutLoneSurrogates(stored) : std::string(stored);
    if (value.size() > MaxProfileValue)
        value.resize(IsValidUtf8(value) ? Utf8Prefix(value, MaxProfileValue).size() : MaxProfileValue);
    return value;
}

std::string SetProfileValue(std::string_view Data, const std::string& Section, const std::string& Key,
                            const std::string& Value) {
    const TProfileText file = DecodeProfile(Data);
    const std::string section(Trim(AsText(file, OnOneLine(Section))));
    const std::string key(Trim(AsText(file, OnOneLine(Key))));
    const std::string value = AsText(file, OnOneLine(Value));

    const auto old = SplitLineViews(file.Text);
    std::vector<std::string> lines(old.begin(), old.end());
    const Place place = Find(old, section, key);
    if (place.Key != NoLine) {
        // The key keeps its indentation and its spelling in the file; only the blanks around "=" go.
        const KeyLine line = *KeyOf(old[place.Key]);
        lines[place.Key] =
            std::string(old[place.Key].substr(0, line.Indent + line.Name.size())) + "=" + value;
    } else if (place.Header != NoLine) {
        const std::size_t after = place.LastKey != NoLine ? place.LastKey : place.Header;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after + 1), key + "=" + value);
    } else {
        lines.push_back("[" + section + "]");
        lines.push_back(key + "=" + value);
    }

    // Every line keeps its text, but its line end becomes CR LF, also on a last line that had none.
    std::string text;
    text.reserve(file.Text.size() + key.size() + value.size() + section.size() + 16);
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return EncodeProfile(file, text);
}

std::string GetPrivateProfileString(const std::string& Section, const std::string& Key,
                                    const std::string& Default, const std::string& FileName) {
    std::string data;
    try {
        data = ReadFileBytes(FileName);
    } catch (const Exception&) {
        return Default;
    }
    return GetProfileValue(data, Section, Key, Default);
}

bool WritePrivateProfileString(const std::string& Section, const std::string& Key, const std::string& Value,
                               const std::string& FileName) {
    std::string data;
    try {
        data = ReadFileBytes(FileName);
    } catch (const Exception&) {
        // Writing over a settings file we could not read would lose every other setting in it.
        if (!IsMissing(FileName)) return false;
    }
    const std::string out = SetProfileValue(data, Section, Key, Value);
    try {
        WriteFileAtomic(FileName, out);
    } catch (const Exception&) {
        return false;
    }
    return true;
}
