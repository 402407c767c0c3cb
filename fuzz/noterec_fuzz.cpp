// SPDX-License-Identifier: GPL-3.0-or-later
// The note record on any text: parsing, formatting, the font field and the Windows-1252 conversion.
//
// Besides running clean under the sanitizers: a formatted record is always 81 bytes and a font field 48;
// formatting what was parsed is a fixed point (parse, format, parse, format gives the same bytes twice), and
// so is the font field; a long font name is cut without splitting a character; a Windows-1252 record comes
// out 81 bytes of which only the font name has changed, to UTF-8.
#include "Require.h"
#include "TextFile.h"
#include "uNoteRec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Bytes, std::size_t Size) {
    const std::string_view text(reinterpret_cast<const char*>(Bytes), Size);

    const std::string once = FormatNoteRecord(ParseNoteRecord(text));
    Require(once.size() == NoteRecordLength, "a record is 81 bytes");
    Require(FormatNoteRecord(ParseNoteRecord(once)) == once, "format after parse is a fixed point");

    TFontData font;
    StrToFont(font, text);
    const std::string field = FontToStr(font);
    Require(field.size() == FontFieldLength, "a font field is 48 bytes");
    TFontData again;
    StrToFont(again, field);
    Require(FontToStr(again) == field, "font field after font is a fixed point");

    // A font name from the font dialog may be longer than its field: it is cut, but never inside a character.
    TFontData named;
    named.Name = DecodeText(text);
    const std::string cut = FontToStr(named);
    Require(cut.size() == FontFieldLength, "a font field is 48 bytes");
    Require(IsValidUtf8(cut.substr(0, FontNameLength)), "a cut font name splits no character");

    const std::string converted = RecordFromCp1252(text);
    if (text.size() < NoteRecordLength) {
        Require(converted == text, "a short text stays as it is");
    } else {
        Require(converted.size() == NoteRecordLength, "a converted record is 81 bytes");
        Require(converted.substr(0, 23) == text.substr(0, 23) && converted.substr(55) == text.substr(55, 26),
                "only the font name is converted");
        Require(IsValidUtf8(converted.substr(23, FontNameLength)), "the font name is UTF-8");
    }
    return 0;
}
