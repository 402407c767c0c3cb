// SPDX-License-Identifier: GPL-3.0-or-later
// The store file as bytes: what its notes are, and the bytes that hold a list of notes.
//
// Each note is a record line (character 8, then the 81-byte record) followed by the note's text lines; a line
// that holds character 8 anywhere starts a new note. Lines end with CR LF when written; CR LF, CR and LF are
// read. Each line is UTF-8 when it is valid UTF-8, otherwise Windows-1252 (a store written on Windows). A
// UTF-8 byte order mark that an editor put before the first line is read as a mark, not as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

#include <string>
#include <string_view>
#include <vector>

struct TStoredNote {
    // The record as UTF-8; shorter than a record when the line held less (the default record then stands in).
    std::string Record;
    // The text as UTF-8, every line followed by "\n", as the text field holds it after loading.
    std::string Text;
    bool operator==(const TStoredNote&) const = default;
};

struct TStoreContent {
    std::vector<TStoredNote> Notes;
    // Something in the file did not make it into the notes: a character 0, text before the first note, or a
    // record line that does not read back as written. Saving the notes would lose it.
    bool Unused = false;
};

// The most a store is read of: far beyond any store of notes typed or pasted by hand (ten thousand notes of a
// page each are some 20 MiB). A larger file is not a store Memlets wrote, and is not read.
inline constexpr std::size_t MaxStoreBytes = std::size_t(256) << 20;

TStoreContent ParseStore(std::string_view Bytes);

// The store file as read, and what kept it from being read whole.
struct TStoreRead {
    enum TState {
        // Nothing is there.
        Missing,
        Whole,
        // Read, but something in it did not make it into the notes (TStoreContent::Unused).
        Partial,
        // A FIFO, a device or a file far too large (ENotATextFile): Problem says which.
        NotAFile,
        // It could not be read: Failure.
        Unreadable,
    };
    TState State = Missing;
    std::vector<TStoredNote> Notes;
    // The bytes read (Whole and Partial): their size and Fnv1a.
    std::size_t Size = 0;
    std::uint64_t Digest = 0;
    std::string Problem;
    std::exception_ptr Failure;
};
TStoreRead ReadStore(const std::string& FileName);

// The store bytes for notes, each given by its 81-byte record and its text (lines separated by "\n").
std::string FormatStore(const std::vector<TStoredNote>& Notes);

// What a note made from Record writes back as its record: the fields read and written again, the font
// through the font field's own reader and writer.
std::string NormalizedNoteRecord(std::string_view Record);

// The first name beside FileName that is not taken: FileName.bak, .bak1, .bak2 ... where a file that could
// not be read whole is set aside, never over an older one.
std::string AsideNameOf(const std::string& FileName);

// Moves whatever is at FileName (a file, a link, a FIFO) to AsideNameOf(FileName) and gives that name;
// nothing there gives an empty name. Raises EInOutError when the move fails.
std::string SetAside(const std::string& FileName);
