#include "NoteStore.h"

#include "TextFile.h"
#include "uNoteRec.h"

#include <algorithm>

namespace {
constexpr char NoteMarker = '\b';

bool IsBlankLine(std::string_view Line) {
    return std::all_of(Line.begin(), Line.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// A note writes a system colour as the RGB value the desktop gives it, so a record that names one (a negative
// colour) never reads back as written.
bool NamesSystemColor(std::string_view Record) {
    const TNoteRecord r = ParseNoteRecord(Record);
    TFontData font;
    StrToFont(font, r.FontField);
    return r.Color < 0 || font.Color < 0;
}

// Whether a record line holds nothing that the note made from it would not write back. Raw is the line
// after its first character, Record the same as UTF-8.
bool RecordLineKept(std::string_view Line, std::string_view Raw, const std::string& Record) {
    if (Line.front() != NoteMarker) return false;
    if (Raw.empty()) return true;
    return Raw.size() == NoteRecordLength && NormalizedNoteRecord(Record) == Record &&
           !NamesSystemColor(Record);
}
} // namespace

std::string NormalizedNoteRecord(std::string_view Record) {
    TNoteRecord r = ParseNoteRecord(Record);
    TFontData font;
    StrToFont(font, r.FontField);
    r.FontField = FontToStr(font);
    return FormatNoteRecord(r);
}

TStoreContent ParseStore(std::string_view Bytes) {
    TStoreContent store;
    // A character 0 would end the text for many readers; here it is only left out.
    std::string data(Bytes);
    const auto zeros = std::erase(data, '\0');
    store.Unused = zeros > 0;

    for (const std::string_view line : SplitLineViews(data)) {
        const bool utf8 = IsValidUtf8(line);
        if (line.find(NoteMarker) != std::string_view::npos) {
            // The first character is the marker and is dropped; the rest is the record.
            const std::string_view raw = line.substr(1);
            std::string record = utf8 ? std::string(raw) : RecordFromCp1252(raw);
            if (!RecordLineKept(line, raw, record)) store.Unused = true;
            store.Notes.push_back({std::move(record), {}});
        } else if (store.Notes.empty()) {
            if (!IsBlankLine(line)) store.Unused = true;
        } else {
            std::string& text = store.Notes.back().Text;
            if (utf8)
                text += line;
            else
                text += Cp1252ToUtf8(line);
            text += '\n';
        }
    }
    return store;
}

std::string FormatStore(const std::vector<TStoredNote>& Notes) {
    std::string data;
    for (const TStoredNote& note : Notes) {
        data += NoteMarker;
        data += note.Record;
        data += NoteTextTail(note.Text);
        data += "\r\n";
    }
    return data;
}
