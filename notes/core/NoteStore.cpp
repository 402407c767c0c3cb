// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoteStore.h"

#include "SysUtils.h"
#include "TextFile.h"
#include "uNoteRec.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <unordered_map>

#include <sys/stat.h>

namespace {
constexpr char NoteMarker = '\b';
constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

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

// Whether record lines hold nothing that the note made from them would not write back. The place, size and
// states (the record's first 23 bytes) and the font and colours (the rest) are read and written each on their
// own; the font and colours are mostly the same in every note of a store, so their answer is kept.
class TRecordLinesKept {
public:
    // Raw is the line after its first character, Record the same as UTF-8.
    bool operator()(std::string_view Line, std::string_view Raw, const std::string& Record) {
        if (Line.front() != NoteMarker) return false;
        if (Raw.empty()) return true;
        if (Raw.size() != NoteRecordLength || Record.size() != NoteRecordLength) return false;
        TNoteRecord place;
        ParseNotePlace(Record, place);
        const auto written = NotePlaceBytes(place);
        if (std::string_view(written.data(), written.size()) !=
            std::string_view(Record).substr(0, NotePlaceLength))
            return false;
        const std::string_view look = std::string_view(Record).substr(NotePlaceLength);
        auto known = FLooks.find(look);
        if (known == FLooks.end())
            known = FLooks
                        .emplace(std::string(look),
                                 NormalizedNoteRecord(Record).substr(NotePlaceLength) == look &&
                                     !NamesSystemColor(Record))
                        .first;
        return known->second;
    }

private:
    struct THash {
        using is_transparent = void;
        std::size_t operator()(std::string_view Text) const { return std::hash<std::string_view>{}(Text); }
    };
    std::unordered_map<std::string, bool, THash, std::equal_to<>> FLooks;
};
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
    // A store saved by an editor may begin with a UTF-8 byte order mark. It is a mark and no text: the notes
    // load as without it, and nothing is set aside for it. It is not written back: the store is written whole
    // as UTF-8 every time, where the mark says nothing, and the Windows program would take its bytes for the
    // start of the first record (the settings file keeps its mark, since it is written into key by key in
    // whatever encoding the mark names). A U+FEFF anywhere else is a character of a note.
    std::string_view data = Bytes;
    if (data.starts_with(Utf8ByteOrderMark)) data.remove_prefix(Utf8ByteOrderMark.size());
    // A character 0 would end the text for many readers; here it is only left out.
    std::string withoutZeros;
    if (data.find('\0') != std::string_view::npos) {
        withoutZeros = data;
        std::erase(withoutZeros, '\0');
        data = withoutZeros;
        store.Unused = true;
    }
    // Lines split at line ends, which are ASCII: in a file that is UTF-8 as a whole, every line is.
    const bool allUtf8 = IsValidUtf8(data);
    TRecordLinesKept recordLineKept;

    ForEachLine(data, [&](std::string_view line) {
        const bool utf8 = allUtf8 || IsValidUtf8(line);
        if (line.find(NoteMarker) != std::string_view::npos) {
            // The first character is the marker and is dropped; the rest is the record.
            const std::string_view raw = line.substr(1);
            std::string record = utf8 ? std::string(raw) : RecordFromCp1252(raw);
            if (!recordLineKept(line, raw, record)) store.Unused = true;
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
    });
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

std::string AsideNameOf(const std::string& FileName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string aside = FileName + ".bak";
    for (int i = 1; fs::exists(fs::symlink_status(aside, ec)); ++i)
        aside = FileName + ".bak" + std::to_string(i);
    return aside;
}

std::string SetAside(const std::string& FileName) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(FileName, ec))) return {};
    const std::string aside = AsideNameOf(FileName);
    if (std::rename(FileName.c_str(), aside.c_str()) != 0) RaiseLastOSError(errno, aside);
    return aside;
}

TStoreRead ReadStore(const std::string& FileName) {
    TStoreRead read;
    struct stat st {};
    if (::lstat(FileName.c_str(), &st) != 0 && errno == ENOENT) return read;
    try {
        const std::string bytes = ReadFileBytes(FileName, MaxStoreBytes);
        TStoreContent content = ParseStore(bytes);
        read.State = content.Unused ? TStoreRead::Partial : TStoreRead::Whole;
        read.Notes = std::move(content.Notes);
        read.Size = bytes.size();
        read.Digest = Fnv1a(bytes);
    } catch (const ENotATextFile& E) {
        read.State = TStoreRead::NotAFile;
        read.Problem = E.Message();
    } catch (...) {
        read.State = TStoreRead::Unreadable;
        read.Failure = std::current_exception();
    }
    return read;
}
