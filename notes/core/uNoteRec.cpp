// SPDX-License-Identifier: GPL-3.0-or-later
#include "uNoteRec.h"

#include "TextFile.h"

#include <algorithm>
#include <charconv>

namespace {
// Value in a field of Width bytes (at most 11), padded with "0" on the left, clamped to Lo..Hi, written at
// Out; gives the end of what was written.
char* PutPadded(char* Out, std::int64_t Value, int Width, std::int64_t Lo, std::int64_t Hi) {
    // Clamping comes first: it keeps the negation below from overflowing and ensures that sign and
    // digits fit in Width, so exactly Width characters are written. With width 4, -24 becomes
    // "-024" and -5000 becomes "-999".
    Value = std::clamp(Value, Lo, Hi);
    const bool negative = Value < 0;
    char digits[24];
    const auto count = static_cast<std::size_t>(
        std::to_chars(digits, digits + sizeof digits, negative ? -Value : Value).ptr - digits);
    const std::size_t room = static_cast<std::size_t>(Width) - (negative ? 1 : 0);
    if (negative) *Out++ = '-';
    for (std::size_t k = count; k < room; ++k)
        *Out++ = '0';
    return std::copy(digits, digits + count, Out);
}

std::string PadNumber(std::int64_t Value, int Width, std::int64_t Lo, std::int64_t Hi) {
    char field[24];
    return std::string(field, PutPadded(field, Value, Width, Lo, Hi));
}

char* PutZeroPad4(char* Out, std::int64_t Value) { return PutPadded(Out, Value, 4, -999, 9999); }

// From1 counts from 1, as in the record layout. A field past the end is empty, and one that runs
// over the end is cut short, so short text is never read out of bounds.
std::string_view Field(std::string_view Text, std::size_t From1, std::size_t Width) {
    const std::size_t from = From1 - 1;
    if (from >= Text.size()) return {};
    return Text.substr(from, Width);
}

int DefaultNumber(std::size_t From1, std::size_t Width);

// The number in a field, or the default record's number in the same field when it holds none.
int NumberOr(std::string_view Text, std::size_t From1, std::size_t Width, std::size_t DefaultFrom1) {
    std::int64_t v;
    if (!ReadNumber(Field(Text, From1, Width), v)) return DefaultNumber(DefaultFrom1, Width);
    // A ten-digit field can hold more than an int: "9999999999" reads as 2147483647.
    return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The result of ReadNumber needs no check, since the callers name fields that hold digits in the
// default record: position 56, width 2 is "08" and gives 8.
int DefaultNumber(std::size_t From1, std::size_t Width) {
    std::int64_t v = 0;
    ReadNumber(Field(DefaultNoteRecord, From1, Width), v);
    return static_cast<int>(v);
}

// Without the cast, bytes from 128 up would be negative where char is signed, and Trim would eat
// the ends of UTF-8 names.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlankOrControl(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlankOrControl(s.back()))
        s.remove_suffix(1);
    return s;
}

// A font name as a note keeps it: UTF-8 without control characters. Bytes that are neither (a character cut
// by the field's edge, a damaged record) are left out: written back, they would break the record's line or
// make it read as Windows-1252 next time.
std::string CleanName(std::string_view Field) {
    std::string name;
    for (std::size_t i = 0; i < Field.size();) {
        const auto c = static_cast<unsigned char>(Field[i]);
        const std::size_t len = Utf8SequenceLength(c);
        const std::string_view sequence = Field.substr(i, len);
        if (sequence.size() == len && c >= 32 && c != 127 && IsValidUtf8(sequence)) {
            name += sequence;
            i += len;
        } else {
            // Only one byte is skipped, so a whole character right after a damaged byte is still
            // kept.
            ++i;
        }
    }
    return std::string(Trim(name));
}

std::string PadName(std::string_view Name) {
    // The prefix is at most 32 bytes, so the subtraction below cannot wrap. A name of 31 ASCII
    // letters and a two-byte character keeps its 31 letters and gets one blank.
    std::string name(Utf8Prefix(Name, FontNameLength));
    name.append(FontNameLength - name.size(), ' ');
    return name;
}
} // namespace

std::string ZeroPad2(std::int64_t Value) { return PadNumber(Value, 2, 0, 99); }
std::string ZeroPad4(std::int64_t Value) {
    char field[4];
    return std::string(field, PutZeroPad4(field, Value));
}
std::string ZeroPad10(std::int64_t Value) { return PadNumber(Value, 10, -999999999LL, 9999999999LL); }

std::string BoolToFlag(bool Value) { return Value ? "1" : "0"; }
// A blank or missing flag therefore counts as set.
bool FlagToBool(std::string_view Text) { return Text != "0"; }

bool ReadNumber(std::string_view Field, std::int64_t& Value) {
    while (!Field.empty() && Field.front() == ' ')
        Field.remove_prefix(1);
    if (!Field.empty() && Field.front() == '+') Field.remove_prefix(1);
    if (Field.empty()) return false;
    const char* first = Field.data();
    const char* last = Field.data() + Field.size();
    // from_chars takes a minus but no plus, hence the skip above. The whole field must be used up:
    // "1a" fails, yet Value may already hold 1, so callers use it only after true.
    const auto [ptr, ec] = std::from_chars(first, last, Value);
    return ec == std::errc() && ptr == last;
}

std::string FontToStr(const TFontData& Font) {
    return PadName(Font.Name) + ZeroPad2(Font.Size) + BoolToFlag(Font.Bold) + BoolToFlag(Font.Italic) +
           BoolToFlag(Font.Underline) + BoolToFlag(Font.StrikeOut) + ZeroPad10(Font.Color);
}

void StrToFont(TFontData& Font, std::string_view FontField) {
    FontField = FontField.substr(0, FontFieldLength);
    Font.Name = CleanName(Field(FontField, 1, FontNameLength));
    // Position 33 of the font field is position 56 of the record, 23 further on; NumberOr needs
    // both, one for the text and one for the default record.
    Font.Size = NumberOr(FontField, 33, 2, 56);
    Font.Bold = FlagToBool(Field(FontField, 35, 1));
    Font.Italic = FlagToBool(Field(FontField, 36, 1));
    Font.Underline = FlagToBool(Field(FontField, 37, 1));
    Font.StrikeOut = FlagToBool(Field(FontField, 38, 1));
    Font.Color = NumberOr(FontField, 39, 10, 62);
    // The field holds no pitch, so one left from an earlier font is reset.
    Font.Pitch = TFontPitch::fpDefault;
}

std::array<char, NotePlaceLength> NotePlaceBytes(const TNoteRecord& R) {
    // The array starts uninitialized; five numbers of 4 bytes and three flags fill its 23 bytes
    // exactly.
    std::array<char, NotePlaceLength> place;
    char* out = place.data();
    for (const int n : {R.Left, R.Top, R.Width, R.Height, R.NormalHeight})
        out = PutZeroPad4(out, n);
    for (const bool flag : {R.Minimized, R.OnTop, R.Visible})
        *out++ = flag ? '1' : '0';
    return place;
}

std::string FormatNoteRecord(const TNoteRecord& R) {
    std::string rec;
    rec.reserve(NoteRecordLength);
    const auto place = NotePlaceBytes(R);
    rec.append(place.begin(), place.end());
    // The font field is ours to keep 48 bytes wide whatever it was given.
    std::string font = R.FontField.substr(0, FontFieldLength);
    // A short font field would shift the colour that follows away from position 72, where
    // ParseNoteRecord looks for it.
    font.append(FontFieldLength - font.size(), ' ');
    rec += font;
    rec += ZeroPad10(R.Color);
    return rec;
}

void ParseNotePlace(std::string_view T, TNoteRecord& r) {
    auto number = [&](std::size_t from) { return NumberOr(T, from, 4, from); };
    r.Left = number(1);
    r.Top = number(5);
    r.Width = number(9);
    r.Height = number(13);
    r.NormalHeight = number(17);
    r.Minimized = FlagToBool(Field(T, 21, 1));
    r.OnTop = FlagToBool(Field(T, 22, 1));
    r.Visible = FlagToBool(Field(T, 23, 1));
}

TNoteRecord ParseNoteRecord(std::string_view T) {
    TNoteRecord r;
    ParseNotePlace(T, r);
    // The font field is kept as raw text; StrToFont is what checks and cleans it.
    r.FontField = std::string(Field(T, 24, FontFieldLength));
    r.Color = NumberOr(T, 72, 10, 72);
    return r;
}

std::string NoteTextTail(std::string_view Text) {
    std::string out = "\r\n";
    out.reserve(Text.size() + Text.size() / 16 + 2);
    std::size_t keep = Text.size();
    // Trimming before the loop means no line break is written for trailing empty lines: "a\n\n"
    // gives CR LF and "a", and a text of blanks gives CR LF alone.
    while (keep > 0 && static_cast<unsigned char>(Text[keep - 1]) <= 32)
        --keep;
    for (std::size_t i = 0; i < keep; ++i) {
        const char c = Text[i];
        if (c == '\b' || c == '\0') continue;
        if (c == '\r') {
            out += "\r\n";
            // CR LF counts as one break; without this skip it would be written as two.
            if (i + 1 < keep && Text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string RecordFromCp1252(std::string_view Raw) {
    if (Raw.size() < NoteRecordLength) return std::string(Raw);
    // The field is cut out by byte position before conversion, because UTF-8 can make it longer:
    // 20 accented letters become 40 bytes, of which PadName keeps 16 letters. The parts of 23, 32
    // and 26 bytes again make 81.
    const std::string name = Cp1252ToUtf8(Trim(Raw.substr(23, FontNameLength)));
    return std::string(Raw.substr(0, 23)) + PadName(name) +
           std::string(Raw.substr(55, NoteRecordLength - 55));
}
