// SPDX-License-Identifier: GPL-3.0-or-later
// The store loader on any bytes, and what the program writes back from what it loaded.
//
// Besides running clean under the sanitizers: the notes are saved as the program saves them (each record as
// a note made from it writes it, system colours resolved, the default record for one too short to read, the
// text as loaded), and then load -> save -> load -> save gives the same bytes twice; a store the program
// wrote is read whole (nothing of it is left unused), with as many notes as were saved.
#include "NoteStore.h"
#include "Require.h"
#include "uNoteRec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {
// A note writes a system colour (a negative value) as the RGB value the desktop gives it; any RGB value
// stands in for it here.
TColor Resolved(TColor Color) { return Color < 0 ? 0x00C0C0C0 : Color; }

// The record a note made from Record writes: the fields read and written again, its colours resolved.
std::string AsANoteWritesIt(std::string_view Record) {
    TNoteRecord r = ParseNoteRecord(Record);
    TFontData font;
    StrToFont(font, r.FontField);
    font.Color = Resolved(font.Color);
    r.FontField = FontToStr(font);
    r.Color = Resolved(r.Color);
    return FormatNoteRecord(r);
}

// The notes as the program writes them after loading them.
std::string Save(const TStoreContent& Store) {
    std::vector<TStoredNote> notes;
    for (const TStoredNote& n : Store.Notes) {
        const std::string record =
            n.Record.size() < NoteRecordLength ? std::string(DefaultNoteRecord) : AsANoteWritesIt(n.Record);
        notes.push_back({record, n.Text});
    }
    return FormatStore(notes);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Bytes, std::size_t Size) {
    const std::string_view bytes(reinterpret_cast<const char*>(Bytes), Size);
    const TStoreContent loaded = ParseStore(bytes);
    const std::string saved = Save(loaded);

    const TStoreContent reloaded = ParseStore(saved);
    Require(!reloaded.Unused, "a store the program wrote is read whole");
    Require(reloaded.Notes.size() == loaded.Notes.size(), "every note saved comes back");
    Require(Save(reloaded) == saved, "load, save, load, save gives the same bytes twice");
    return 0;
}
