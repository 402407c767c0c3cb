// SPDX-License-Identifier: GPL-3.0-or-later
// "uNoteRec" (unit: note record): the note record, one line of 81 bytes in fixed-width fields that describes
// a note's place, size, states, font and colour.
//
//   1-4 left, 5-8 top, 9-12 width, 13-16 height, 17-20 unfolded height, 21 folded, 22 on top, 23 visible,
//   24-55 font name, 56-57 font size, 58-61 bold/italic/underline/strikeout, 62-71 font colour,
//   72-81 background colour.
//
// Numbers are decimal, padded with "0" on the left; flags are "1" or "0".
#pragma once

#include "FontData.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr std::size_t NoteRecordLength = 81;
constexpr std::size_t FontFieldLength = 48;
constexpr std::size_t FontNameLength = 32;

// The appearance of a note when nothing better is known: 23, 17, 198 × 115, unfolded, on top, visible,
// MS Sans Serif 8 points, black on white.
inline constexpr std::string_view DefaultNoteRecord =
    "00230017019801150115011MS Sans Serif                   08000000000000000016777215";

// A number in a field of 2, 4 or 10 bytes. A value the field cannot hold is written as the nearest one it
// can (0 to 99; -999 to 9999; -999999999 to 9999999999), so that the record keeps its width.
std::string ZeroPad2(std::int64_t Value);
std::string ZeroPad4(std::int64_t Value);
std::string ZeroPad10(std::int64_t Value);

std::string BoolToFlag(bool Value);
// False only for exactly "0".
bool FlagToBool(std::string_view Text);

// Reads a field as a signed decimal integer (leading blanks allowed). False when it is not one.
bool ReadNumber(std::string_view Field, std::int64_t& Value);

// The 48-byte font field: name (32, blank-padded, cut at a character boundary), size, four style flags and
// the colour. Colours are written as given: a system colour is resolved by the caller (ColorToRGB), so that
// a record encodes the same with and without a desktop.
std::string FontToStr(const TFontData& Font);

// Applies the first 48 bytes of FontField to Font. A size or colour that is not a number takes the default
// record's value.
void StrToFont(TFontData& Font, std::string_view FontField);

struct TNoteRecord {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int NormalHeight = 0;
    bool Minimized = false;
    bool OnTop = false;
    bool Visible = false;
    std::string FontField;
    TColor Color = 0;
    bool operator==(const TNoteRecord&) const = default;
};

// The 81-byte record text of Record; its colours as given, like FontToStr.
std::string FormatNoteRecord(const TNoteRecord& Record);

// The fields of a record text of at least 81 bytes; a number field that is not a number takes the value of
// the same field in the default record. Bytes after the 81st are ignored.
TNoteRecord ParseNoteRecord(std::string_view RecordText);

// The place, size and states alone: the first 23 bytes of a record, which are read and written apart from the
// font and colours that follow. NotePlaceBytes gives the first 23 bytes of FormatNoteRecord; ParseNotePlace
// reads them as ParseNoteRecord does and leaves the other fields of Record as they are.
constexpr std::size_t NotePlaceLength = 23;
std::array<char, NotePlaceLength> NotePlaceBytes(const TNoteRecord& Record);
void ParseNotePlace(std::string_view RecordText, TNoteRecord& Record);

// What follows the record in the store: CR LF and the note's text with CR LF between lines and trailing
// characters of code 32 and below removed. Character 8 (which starts a note in the store) and character 0
// (which ends the store) are left out.
std::string NoteTextTail(std::string_view Text);

// A record read from a Windows-1252 file, as UTF-8: the font name is converted and the field kept 32 bytes
// wide. A text shorter than a record is returned as it is.
std::string RecordFromCp1252(std::string_view Raw);
