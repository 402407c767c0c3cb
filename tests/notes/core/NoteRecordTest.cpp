// SPDX-License-Identifier: GPL-3.0-or-later
#include "Colors.h"
#include "TextFile.h"
#include "uNoteRec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

using namespace std::string_literals;
using namespace std::string_view_literals;

namespace {
// Text fields of a record are filled up with spaces to their width.
std::string Blanks(std::size_t N) { return std::string(N, ' '); }

// N counts repeats and not bytes: "ä" sixteen times is 32 bytes in UTF-8.
std::string Repeat(std::string_view S, int N) {
    std::string out;
    for (int i = 0; i < N; ++i)
        out += S;
    return out;
}

// The field is read into a fresh font, so nothing from an earlier one can show through.
TFontData FontOf(std::string_view FontField) {
    TFontData f;
    StrToFont(f, FontField);
    return f;
}

// The second example: a folded Arial note, red on yellow.
TNoteRecord FoldedArialRecord() {
    // The font is built as a TFontData and formatted below, so this record also depends on
    // FontToStr.
    TFontData font;
    font.Name = "Arial";
    font.Size = 10;
    font.Bold = true;
    font.Color = 255;
    TNoteRecord r;
    r.Left = 300;
    r.Top = 40;
    r.Width = 200;
    r.Height = 14;
    // Differs from Height on purpose: a mix-up of the two fields would show.
    r.NormalHeight = 120;
    r.Minimized = true;
    r.OnTop = false;
    r.Visible = true;
    r.FontField = FontToStr(font);
    r.Color = 65535;
    return r;
}

// The record byte by byte: five numbers of 4 at offsets 0 to 19, three flags at 20 to 22, the font
// field of 48 at 23, and the background colour of 10 at 71, together 81. The font field holds a
// name of 32, a size of 2, four style flags and a colour of 10. The s suffix on the first literal
// makes the sums string joins.
const std::string FoldedArialText = "0300"s + "0040" + "0200" + "0014" + "0120" + "1" + "0" + "1" + "Arial" +
                                    Blanks(27) + "10" + "1000" + "0000000255" + "0000065535";
} // namespace

// ---- Whole records ----------------------------------------------------------------------------------------

TEST(NoteRecordTest, DefaultRecordReadsAsItsFields) {
    // The values below are also what damaged number fields fall back to, so a change to the
    // default record changes how damaged records are read.
    const TNoteRecord r = ParseNoteRecord(DefaultNoteRecord);
    EXPECT_EQ(r.Left, 23);
    EXPECT_EQ(r.Top, 17);
    EXPECT_EQ(r.Width, 198);
    EXPECT_EQ(r.Height, 115);
    EXPECT_EQ(r.NormalHeight, 115);
    EXPECT_FALSE(r.Minimized);
    EXPECT_TRUE(r.OnTop);
    EXPECT_TRUE(r.Visible);
    EXPECT_EQ(r.Color, 16777215);

    const TFontData font = FontOf(r.FontField);
    EXPECT_EQ(font.Name, "MS Sans Serif");
    EXPECT_EQ(font.Size, 8);
    EXPECT_FALSE(font.Bold || font.Italic || font.Underline || font.StrikeOut);
    EXPECT_EQ(font.Color, 0);
}

TEST(NoteRecordTest, DefaultRecordWrittenFromItsFields) {
    TNoteRecord r;
    r.Left = 23;
    r.Top = 17;
    r.Width = 198;
    r.Height = 115;
    r.NormalHeight = 115;
    r.Minimized = false;
    r.OnTop = true;
    r.Visible = true;
    // A font as constructed must equal the one in the default record, or the comparison below
    // fails.
    r.FontField = FontToStr(TFontData{});
    r.Color = clWhite;
    EXPECT_EQ(FormatNoteRecord(r), DefaultNoteRecord);
}

TEST(NoteRecordTest, FoldedArialRecordByteForByte) {
    // Checks the test's own text first, so that a miscounted blank is reported as such.
    ASSERT_EQ(FoldedArialText.size(), NoteRecordLength);
    EXPECT_EQ(FormatNoteRecord(FoldedArialRecord()), FoldedArialText);
}

TEST(NoteRecordTest, FoldedArialRecordReadsBack) {
    const TNoteRecord expected = FoldedArialRecord();
    // What follows the record on its line is not part of it.
    const TNoteRecord r = ParseNoteRecord(FoldedArialText + "\r\nText");
    EXPECT_EQ(r, expected);

    TFontData font;
    font.Name = "Arial";
    font.Size = 10;
    font.Bold = true;
    font.Color = 255;
    // The field is read back into a font as well, since the comparison of the records only
    // compares its text.
    EXPECT_EQ(FontOf(r.FontField), font);
}

TEST(NoteRecordTest, DamagedNumberFieldsTakeTheDefaultRecordsValues) {
    std::string text = FoldedArialText;
    // The offsets are those of the record's layout. Letters, a letter among digits and a field of
    // blanks are the three ways in which a number is unreadable here.
    text.replace(0, 4, "abcd");         // left
    text.replace(8, 4, "12x4");         // width
    text.replace(71, 10, "          "); // background colour
    // Each bad field falls back by itself to the default record's value and not to 0: 23, 198 and
    // white. A damaged field must not spoil its neighbours.
    const TNoteRecord r = ParseNoteRecord(text);
    EXPECT_EQ(r.Left, 23);
    EXPECT_EQ(r.Width, 198);
    EXPECT_EQ(r.Color, 16777215);
    // The other fields stay as they were.
    EXPECT_EQ(r.Top, 40);
    EXPECT_EQ(r.Height, 14);
    EXPECT_EQ(r.NormalHeight, 120);
    EXPECT_TRUE(r.Minimized);
    EXPECT_FALSE(r.OnTop);
    EXPECT_TRUE(r.Visible);
    EXPECT_EQ(r.FontField, FoldedArialText.substr(23, 48));
}

TEST(NoteRecordTest, FontFieldIsAlwaysWritten48BytesWide) {
    TNoteRecord r = FoldedArialRecord();
    // The record stores the field as text, so a caller can put in a string of the wrong width. The
    // colour behind it must stay at offset 71 all the same.
    r.FontField = "short";
    std::string text = FormatNoteRecord(r);
    ASSERT_EQ(text.size(), NoteRecordLength);
    // "short" has 5 bytes, so 43 blanks fill up the 48.
    EXPECT_EQ(text.substr(23, 48), "short" + Blanks(43));
    EXPECT_EQ(text.substr(71), "0000065535");

    // 56 bytes: the 8 too many must be cut and not pushed into the colour.
    r.FontField = FoldedArialText.substr(23, 48) + "overflow";
    text = FormatNoteRecord(r);
    ASSERT_EQ(text.size(), NoteRecordLength);
    EXPECT_EQ(text, FoldedArialText);
}

// ---- Number fields ----------------------------------------------------------------------------------------

struct PadCase {
    const char* Name;
    // The function under test, so that one table covers the widths of 2, 4 and 10.
    std::string (*Pad)(std::int64_t);
    std::int64_t Value;
    const char* Text;
    // Differs from Value where the field cannot hold it.
    std::int64_t ReadsBack;
};

class ZeroPadTest : public ::testing::TestWithParam<PadCase> {};

// A value out of range is written as the nearest one that fits, and never with more characters
// than the field has.
TEST_P(ZeroPadTest, WritesTheNearestValueTheFieldHolds) {
    const auto& c = GetParam();
    const std::string text = c.Pad(c.Value);
    EXPECT_EQ(text, c.Text);
    std::int64_t back = 0;
    // Reading back shows that padded and negative forms such as "-005" are numbers to the reader
    // as well.
    ASSERT_TRUE(ReadNumber(text, back)) << text;
    EXPECT_EQ(back, c.ReadsBack);
}

// The minus sign takes one place, so the low limit has one digit less than the high one: four
// characters hold -999 to 9999 and ten hold -999999999 to 9999999999. Two characters hold no
// negative number, so -3 becomes 0. The smallest 64-bit value is included because it has no
// positive counterpart and cannot simply be negated.
INSTANTIATE_TEST_SUITE_P(
    Fields, ZeroPadTest,
    ::testing::Values(PadCase{"Two_8", ZeroPad2, 8, "08", 8}, PadCase{"Two_0", ZeroPad2, 0, "00", 0},
                      PadCase{"Two_99", ZeroPad2, 99, "99", 99}, PadCase{"Two_150", ZeroPad2, 150, "99", 99},
                      PadCase{"Two_Minus3", ZeroPad2, -3, "00", 0},
                      PadCase{"Four_23", ZeroPad4, 23, "0023", 23}, PadCase{"Four_0", ZeroPad4, 0, "0000", 0},
                      PadCase{"Four_Minus5", ZeroPad4, -5, "-005", -5},
                      PadCase{"Four_Minus999", ZeroPad4, -999, "-999", -999},
                      PadCase{"Four_Minus1000", ZeroPad4, -1000, "-999", -999},
                      PadCase{"Four_Minus5000", ZeroPad4, -5000, "-999", -999},
                      PadCase{"Four_9999", ZeroPad4, 9999, "9999", 9999},
                      PadCase{"Four_10000", ZeroPad4, 10000, "9999", 9999},
                      PadCase{"Four_12345", ZeroPad4, 12345, "9999", 9999},
                      PadCase{"Ten_White", ZeroPad10, 16777215, "0016777215", 16777215},
                      PadCase{"Ten_Minus1", ZeroPad10, -1, "-000000001", -1},
                      PadCase{"Ten_Lowest", ZeroPad10, -999999999, "-999999999", -999999999},
                      PadCase{"Ten_BelowLowest", ZeroPad10, -1000000000, "-999999999", -999999999},
                      PadCase{"Ten_Highest", ZeroPad10, 9999999999LL, "9999999999", 9999999999LL},
                      PadCase{"Ten_AboveHighest", ZeroPad10, 12345678901LL, "9999999999", 9999999999LL},
                      PadCase{"Ten_Int64Min", ZeroPad10, INT64_MIN, "-999999999", -999999999},
                      PadCase{"Ten_Int64Max", ZeroPad10, INT64_MAX, "9999999999", 9999999999LL}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A number wider than its field would move everything after it, so the fields behind the limited
// ones are read back as well.
TEST(NoteRecordTest, OutOfRangeValuesKeepTheRecord81BytesWide) {
    TFontData font;
    // The size has two characters and is limited to 99.
    font.Size = 150;
    TNoteRecord r = ParseNoteRecord(DefaultNoteRecord);
    r.Left = -5000;
    r.Top = 12345;
    r.Width = -5;
    r.Height = 10000;
    r.NormalHeight = -999;
    r.FontField = FontToStr(font);
    const std::string text = FormatNoteRecord(r);
    ASSERT_EQ(text.size(), NoteRecordLength);

    const TNoteRecord back = ParseNoteRecord(text);
    EXPECT_EQ(back.Left, -999);
    EXPECT_EQ(back.Top, 9999);
    EXPECT_EQ(back.Width, -5);
    EXPECT_EQ(back.Height, 9999);
    EXPECT_EQ(back.NormalHeight, -999);
    EXPECT_FALSE(back.Minimized);
    EXPECT_TRUE(back.OnTop);
    EXPECT_TRUE(back.Visible);
    EXPECT_EQ(back.Color, 16777215);
    EXPECT_EQ(FontOf(back.FontField).Size, 99);

    font.Size = -3;
    // A negative size is written as "00" and reads as the number 0, not as the default size 8,
    // which is for text that is no number.
    EXPECT_EQ(FontOf(FontToStr(font)).Size, 0);
}

// Blanks are allowed in front but not behind, and a field of blanks only is no number.
TEST(ReadNumberTest, AcceptsSignedDecimalsWithLeadingBlanksOnly) {
    const struct {
        std::string_view Text;
        bool Ok;
        std::int64_t Value;
    } cases[] = {{"0023", true, 23}, {"-005", true, -5}, {"  12", true, 12}, {"+7", true, 7},
                 {"", false, 0},     {"    ", false, 0}, {"12x4", false, 0}, {"abcd", false, 0},
                 {"12 ", false, 0},  {"1.5", false, 0},  {"-", false, 0}};
    for (const auto& c : cases) {
        // A value that no case expects, so a reader that reports success without setting the
        // result is caught.
        std::int64_t v = -1234;
        EXPECT_EQ(ReadNumber(c.Text, v), c.Ok) << '"' << c.Text << '"';
        // After a failure only the return value counts; what v holds then is not checked.
        if (c.Ok) {
            EXPECT_EQ(v, c.Value) << '"' << c.Text << '"';
        }
    }
}

// ---- Flags ------------------------------------------------------------------------------------------------

TEST(FlagTest, OnlyZeroIsFalse) {
    // Writing knows two texts, but reading takes anything except "0" as true, even a blank or an
    // empty string.
    EXPECT_EQ(BoolToFlag(true), "1");
    EXPECT_EQ(BoolToFlag(false), "0");
    const struct {
        std::string_view Text;
        bool Value;
    } cases[] = {{"0", false}, {"1", true}, {"x", true}, {" ", true}, {"", true}};
    for (const auto& c : cases)
        EXPECT_EQ(FlagToBool(c.Text), c.Value) << '"' << c.Text << '"';
}

// ---- Font field -------------------------------------------------------------------------------------------

TEST(StrToFontTest, ReadsNameTrimmedAndStyleFlags) {
    TFontData font;
    // Set beforehand to show that reading resets the pitch, which the field does not hold.
    font.Pitch = TFontPitch::fpFixed;
    // The name with its blanks fills 32 bytes: 7 and 25. Of the flags "1x0 " only the third is
    // "0", so underline alone is off, and the blank in the fourth place turns strike-out on.
    StrToFont(font, " Arial " + Blanks(25) + "12" + "1x0 " + "0000000255");
    EXPECT_EQ(font.Name, "Arial");
    EXPECT_EQ(font.Size, 12);
    EXPECT_TRUE(font.Bold);
    EXPECT_TRUE(font.Italic);
    EXPECT_FALSE(font.Underline);
    EXPECT_TRUE(font.StrikeOut);
    EXPECT_EQ(font.Color, 255);
    EXPECT_EQ(font.Pitch, TFontPitch::fpDefault);
}

TEST(StrToFontTest, IgnoresBytesBeyondTheField) {
    // The background colour that follows in the record must not run into the font colour.
    const TFontData font = FontOf(FoldedArialText.substr(23));
    // The text passed runs on with the 10 digits of the background colour, which would make a
    // number of 20 digits.
    EXPECT_EQ(font.Color, 255);
    EXPECT_EQ(font.Name, "Arial");
}

TEST(StrToFontTest, FieldsThatAreNoNumbersTakeTheDefaultRecordsValues) {
    TFontData font;
    // Neither the old values nor 0 for both: the size must become 8 and the colour 0, as in the
    // default record.
    font.Size = 20;
    font.Color = 123;
    StrToFont(font, "Arial" + Blanks(27) + "ab" + "0000" + "zzzzzzzzzz");
    EXPECT_EQ(font.Name, "Arial");
    EXPECT_EQ(font.Size, 8);
    EXPECT_EQ(font.Color, 0);
}

// Control characters and bytes that are no valid UTF-8 are dropped, and the rest of the name is
// kept. A lone continuation byte at the start or a lone lead byte at the end is what cutting a
// longer name by bytes leaves. The literal after "\xB2" is separate because the A would count as
// another hex digit.
TEST(StrToFontTest, NameKeepsNoControlCharacterAndNoBrokenCharacter) {
    const struct {
        const char* Name;
        std::string Field; // the 32-byte name part
        std::string Read;
    } cases[] = {
        {"line break inside", "Ar\r\nial" + Blanks(25), "Arial"},
        {"note marker inside", "Ari\bal" + Blanks(26), "Arial"},
        {"character cut at the field's start",
         "\xB2"
         "Arial" +
             Blanks(26),
         "Arial"},
        {"character cut at the field's end", Blanks(29) + "Ab\xC3", "Ab"},
        {"Windows-1252 byte", "Sch\xF6n" + Blanks(27), "Schn"},
        {"UTF-8 kept", "Schön" + Blanks(26), "Schön"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Guards the table: a name part of another width would move the size and the flags.
        ASSERT_EQ(c.Field.size(), FontNameLength);
        const TFontData font = FontOf(c.Field + "10" + "0000" + "0000000000");
        EXPECT_EQ(font.Name, c.Read);
        // Written back, the record stays on one line and reads as UTF-8.
        const std::string field = FontToStr(font);
        EXPECT_TRUE(IsValidUtf8(field));
        EXPECT_EQ(field.find_first_of("\r\n\b"), std::string::npos);
    }
}

struct NameCase {
    const char* Name;
    std::string FontName;
    // The bytes expected in the record, with the blanks that fill them up.
    std::string Field; // the 32-byte name part
};

class FontToStrNameTest : public ::testing::TestWithParam<NameCase> {};

// The width is counted in bytes, and a character that does not fit whole is left out.
TEST_P(FontToStrNameTest, KeepsTheNameField32BytesWide) {
    TFontData font;
    font.Name = GetParam().FontName;
    font.Size = 10;
    font.Italic = true;
    font.Color = 255;
    const std::string field = FontToStr(font);
    ASSERT_EQ(field.size(), FontFieldLength);
    EXPECT_EQ(field.substr(0, 32), GetParam().Field);
    // The style flags stand in the order bold, italic, underline, strike-out, so italic alone
    // gives "0100".
    EXPECT_EQ(field.substr(32), "10"s + "0100" + "0000000255");
    EXPECT_TRUE(IsValidUtf8(field));
}

// "a" and sixteen "ä" make 33 bytes, and a cut at 32 would split the last one; so fifteen stay, 31
// bytes, and a blank fills the field. With "€" at 3 bytes each, ten stay, again 31 bytes and a
// blank.
INSTANTIATE_TEST_SUITE_P(
    Names, FontToStrNameTest,
    ::testing::Values(NameCase{"Short", "Arial", "Arial" + Blanks(27)},
                      NameCase{"Exactly32", std::string(32, 'N'), std::string(32, 'N')},
                      NameCase{"Long", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij",
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef"},
                      NameCase{"Umlauts34Bytes", Repeat("ä", 15) + "ää", Repeat("ä", 16)},
                      NameCase{"UmlautSplitAtTheEnd", "a" + Repeat("ä", 16), "a" + Repeat("ä", 15) + " "},
                      NameCase{"EuroSplitAtTheEnd", "a" + Repeat("€", 11), "a" + Repeat("€", 10) + " "}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(FontToStrTest, CutNameReadsBackAsItsPrefix) {
    TFontData font;
    font.Name = "a" + Repeat("ä", 16);
    // The blank that fills the field is trimmed on reading, so it does not become part of the
    // name.
    EXPECT_EQ(FontOf(FontToStr(font)).Name, "a" + Repeat("ä", 15));
}

// ---- Note text --------------------------------------------------------------------------------------------

TEST(NoteTextTailTest, WritesCrLfLinesWithoutTrailingBlanksOrMarkers) {
    const struct {
        // Views made with the sv suffix keep their full length; as plain C strings the texts with
        // a zero byte would end at it.
        std::string_view Text;
        std::string_view Tail;
    } cases[] = {
        {"abc\n\n "sv, "\r\nabc"sv},  {""sv, "\r\n"sv},           {"a\nb"sv, "\r\na\r\nb"sv},
        {"a\r\nb"sv, "\r\na\r\nb"sv}, {"a\rb"sv, "\r\na\r\nb"sv}, {"a\n\nb"sv, "\r\na\r\n\r\nb"sv},
        {"  a"sv, "\r\n  a"sv},       {"a\bb"sv, "\r\nab"sv},     {"a\0b"sv, "\r\nab"sv},
        {"\ba\0"sv, "\r\na"sv},       {"ä€\t!"sv, "\r\nä€\t!"sv},
    };
    for (const auto& c : cases) {
        // The tail begins with the line end that closes the record's line, so even an empty text
        // gives "\r\n". Blanks and line ends at the end go, while those inside the text and at its
        // start stay: "abc\n\n " gives "\r\nabc".
        const std::string tail = NoteTextTail(c.Text);
        EXPECT_EQ(tail, c.Tail) << testing::PrintToString(std::string(c.Text));
        // The note marker must not occur in a text, as the store would take it for its own.
        EXPECT_EQ(tail.find('\b'), std::string::npos);
        EXPECT_EQ(tail.find('\0'), std::string::npos);
    }
}

// ---- Windows-1252 records ---------------------------------------------------------------------------------

TEST(RecordFromCp1252Test, ConvertsTheFontNameAndKeepsTheFieldsInPlace) {
    std::string raw = FoldedArialText;
    // One byte replaces the "A", so the record keeps its 81 bytes but is no longer valid UTF-8.
    raw.replace(23, 5, "\xC4rial");
    ASSERT_EQ(raw.size(), NoteRecordLength);
    ASSERT_FALSE(IsValidUtf8(raw));

    const std::string rec = RecordFromCp1252(raw);
    EXPECT_TRUE(IsValidUtf8(rec));
    TNoteRecord r = ParseNoteRecord(rec);
    // "Ä" grows from one byte to two, so a blank of the name's padding has to go. Otherwise the
    // size, flags and colours would be read one byte off.
    TFontData font = FontOf(r.FontField);
    EXPECT_EQ(font.Name, "Ärial");
    EXPECT_EQ(font.Size, 10);
    EXPECT_TRUE(font.Bold);
    EXPECT_FALSE(font.Italic || font.Underline || font.StrikeOut);
    EXPECT_EQ(font.Color, 255);

    TNoteRecord expected = FoldedArialRecord();
    // The names differ on purpose, so the font fields are cleared and the comparison covers the
    // rest.
    r.FontField.clear();
    expected.FontField.clear();
    EXPECT_EQ(r, expected);
}

TEST(RecordFromCp1252Test, ConvertsEveryNonAsciiCharacterOfTheName) {
    std::string raw = FoldedArialText;
    // Five bytes and 27 blanks fill the name. In UTF-8 they become 3 + 4 * 2 = 11 bytes, so 6
    // blanks must go for the fields behind to keep their places.
    raw.replace(23, 32, "\x80\xE4\xF6\xFC\xDF" + Blanks(27));
    const TNoteRecord r = ParseNoteRecord(RecordFromCp1252(raw));
    EXPECT_EQ(FontOf(r.FontField).Name, "€äöüß");
    EXPECT_EQ(FontOf(r.FontField).Size, 10);
    // The last field of the record, which would be wrong if the name had changed its width.
    EXPECT_EQ(r.Color, 65535);
}

TEST(RecordFromCp1252Test, ShortTextIsReturnedUnchanged) {
    // The literal is split because the digits after "\xC4" would otherwise be read as part of the
    // hex escape. The byte stays as it is: text shorter than a record is not converted.
    const std::string shortText = "\xC4"
                                  "0230017";
    EXPECT_EQ(RecordFromCp1252(shortText), shortText);
    // One byte short of the 81 of a whole record.
    const std::string almost = FoldedArialText.substr(0, 80);
    EXPECT_EQ(RecordFromCp1252(almost), almost);
}
