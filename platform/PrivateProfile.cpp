#include "PrivateProfile.h"

#include "SysUtils.h"
#include "TextFile.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace {
constexpr std::size_t NoLine = static_cast<std::size_t>(-1);

bool IsBlank(char C) {
    return C == ' ' || C == '\t';
}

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

char FoldCase(char C) {
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

bool SameName(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    for (std::size_t i = 0; i < A.size(); ++i)
        if (FoldCase(A[i]) != FoldCase(B[i])) return false;
    return true;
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
            if (SameName(*name, Section)) place.Header = i;
            continue;
        }
        if (place.Header == NoLine) continue;
        if (const auto key = KeyOf(Lines[i])) {
            place.LastKey = i;
            if (place.Key == NoLine && SameName(key->Name, Key)) place.Key = i;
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

bool IsMissing(const std::string& FileName) {
    std::error_code ec;
    return std::filesystem::status(FileName, ec).type() == std::filesystem::file_type::not_found;
}
} // namespace

// The lines are split by SplitLineViews, which keeps zero bytes: a write must not lose what follows one, and
// reading and writing must agree on which line holds a key.
std::string GetPrivateProfileString(const std::string& Section, const std::string& Key,
                                    const std::string& Default, const std::string& FileName) {
    std::string data;
    try {
        data = ReadFileBytes(FileName);
    } catch (const Exception&) {
        return Default;
    }
    const auto lines = SplitLineViews(data);
    const Place place = Find(lines, Trim(Section), Trim(Key));
    if (place.Key == NoLine) return Default;

    std::string_view value = Unquote(KeyOf(lines[place.Key])->Value);
    if (value.size() > MaxProfileValue)
        value = IsValidUtf8(value) ? Utf8Prefix(value, MaxProfileValue) : value.substr(0, MaxProfileValue);
    return std::string(value);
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
    const std::string section(Trim(OnOneLine(Section)));
    const std::string key(Trim(OnOneLine(Key)));
    const std::string value = OnOneLine(Value);

    const auto old = SplitLineViews(data);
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
    std::string out;
    out.reserve(data.size() + key.size() + value.size() + section.size() + 16);
    for (const auto& line : lines) {
        out += line;
        out += "\r\n";
    }
    try {
        WriteFileAtomic(FileName, out);
    } catch (const Exception&) {
        return false;
    }
    return true;
}
