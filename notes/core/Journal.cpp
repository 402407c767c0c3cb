// SPDX-License-Identifier: GPL-3.0-or-later
#include "Journal.h"

#include "FileNames.h"
#include "SysUtils.h"
#include "TextFile.h"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <map>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Writes notes as journal bytes, reads such bytes back, lays the entries over a store's notes, and
// appends to and removes the file. FormatJournalEntry and ParseJournal are the two ends of one
// format and share EntrySum, so a change to the line or its checksum concerns both. ParseJournal
// returns entries in file order, and ApplyJournal relies on that order to find the last state of a
// note. TJournalWriter opens its file late: the first Append with entries writes the run line that
// ParseJournal needs before it accepts an entry, and an Append after Retire starts a new file.
constexpr std::string_view Magic = "MEMLETS-JOURNAL 1 ";

// Enough to tell a torn entry and to recognise a note, and the same on every computer.
std::uint64_t Fnv(std::string_view Bytes, std::uint64_t Hash = Fnv1aSeed) { return Fnv1a(Bytes, Hash); }

std::string Hex(std::uint64_t Value) {
    // 64 bits take at most 16 hex digits, so the buffer suffices. to_chars writes no terminator,
    // hence the end pointer: 255 gives "ff".
    char buf[17];
    const auto end = std::to_chars(buf, buf + sizeof buf, Value, 16).ptr;
    return std::string(buf, end);
}

template <class T> bool ParseNumber(std::string_view Text, T& Value, int Base = 10) {
    if (Text.empty()) return false;
    const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Value, Base);
    // The number must fill the whole field: "12x" fails, although Value is then already 12.
    return ec == std::errc() && end == Text.data() + Text.size();
}

std::vector<std::string_view> Fields(std::string_view Line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // With <= a trailing space still yields an empty last field, so a line with one space too many
    // has the wrong field count.
    while (start <= Line.size()) {
        const std::size_t space = Line.find(' ', start);
        const std::size_t end = space == std::string_view::npos ? Line.size() : space;
        fields.push_back(Line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// The entry's line without its checksum, which covers it and the bytes after it.
std::string EntryHead(const TJournalEntry& Entry, std::size_t Length) {
    // A note made since the store was written, with 42 bytes of payload, gives "N 3 -1 0 42".
    return std::string(Entry.Closed ? "C " : "N ") + std::to_string(Entry.Number) + ' ' +
           std::to_string(Entry.BaseIndex) + ' ' + Hex(Entry.BaseDigest) + ' ' + std::to_string(Length);
}

std::uint64_t EntrySum(std::string_view Head, std::string_view Payload) {
    // Each hash continues from the one before, as if head, line end and payload were hashed in one
    // piece.
    return Fnv(Payload, Fnv("\n", Fnv(Head)));
}

// The note the store would read back from Payload, which the store wrote: one note (the store keeps its note
// marker out of a note's text).
TStoredNote NoteFromPayload(std::string_view Payload) {
    // Reading through ParseStore gives the note the form it has in a loaded store, so ApplyJournal
    // can compare the two.
    const TStoreContent read = ParseStore(Payload);
    return read.Notes.empty() ? TStoredNote{} : read.Notes.front();
}
} // namespace

std::uint64_t NoteDigest(const TStoredNote& Note) {
    // The zero byte keeps record "ab" with text "c" apart from "a" with "bc". Its length is given
    // because "\0" alone would make an empty view.
    return Fnv(Note.Text, Fnv(std::string_view("\0", 1), Fnv(Note.Record)));
}

std::string JournalHeader(std::string_view Machine) {
    return std::string(Magic) + std::string(Machine) + "\n";
}

std::string JournalRunLine(std::uint64_t Run) { return "R " + Hex(Run) + "\n"; }

std::string FormatJournalEntry(const TJournalEntry& Entry) {
    const std::string payload = Entry.Closed ? std::string() : FormatStore({Entry.Note});
    const std::string head = EntryHead(Entry, payload.size());
    // The line end after the payload is not counted in the length; ParseJournal checks for it and
    // skips it separately.
    return head + ' ' + Hex(EntrySum(head, payload)) + "\n" + payload + "\n";
}

TJournal ParseJournal(std::string_view Bytes) {
    TJournal journal;
    auto lineAt = [&](std::size_t& Pos, std::string_view& Line) {
        const std::size_t end = Bytes.find('\n', Pos);
        if (end == std::string_view::npos) return false;
        Line = Bytes.substr(Pos, end - Pos);
        Pos = end + 1;
        return true;
    };
    std::size_t pos = 0;
    std::string_view line;
    if (!lineAt(pos, line) || !line.starts_with(Magic)) {
        // An empty file is a journal without entries, not a damaged one.
        journal.Damaged = !Bytes.empty();
        return journal;
    }
    journal.Machine = std::string(line.substr(Magic.size()));
    std::uint64_t run = 0;
    bool inRun = false;
    while (pos < Bytes.size()) {
        // An entry that is not whole is not read, from its line on.
        const std::size_t lineStart = pos;
        if (!lineAt(pos, line)) break;
        const std::vector<std::string_view> f = Fields(line);
        if (f.size() == 2 && f[0] == "R" && ParseNumber(f[1], run, 16)) {
            inRun = true;
            continue;
        }
        TJournalEntry entry;
        std::size_t length = 0;
        std::uint64_t sum = 0;
        // Since pos is at most Bytes.size(), the first subtraction cannot wrap, and testing length
        // against it first protects the second. With 100 bytes, pos 40 and length 60, no byte is
        // left for the closing line end, so the entry is refused.
        if (!inRun || f.size() != 6 || (f[0] != "N" && f[0] != "C") || !ParseNumber(f[1], entry.Number) ||
            !ParseNumber(f[2], entry.BaseIndex) || !ParseNumber(f[3], entry.BaseDigest, 16) ||
            !ParseNumber(f[4], length) || !ParseNumber(f[5], sum, 16) || length > Bytes.size() - pos ||
            Bytes.size() - pos - length < 1 || Bytes[pos + length] != '\n') {
            // Going back to the line start leaves pos short of the end, which sets Damaged below
            // even when the bad line was the last one.
            pos = lineStart;
            break;
        }
        const std::string_view payload = Bytes.substr(pos, length);
        // The head is the line without its last field and the space before it, exactly what
        // EntryHead produced.
        const std::string_view head = line.substr(0, line.size() - f[5].size() - 1);
        if (EntrySum(head, payload) != sum) {
            pos = lineStart;
            break;
        }
        entry.Closed = f[0] == "C";
        entry.Run = run;
        if (!entry.Closed) entry.Note = NoteFromPayload(payload);
        journal.Entries.push_back(std::move(entry));
        pos += length + 1;
    }
    journal.Damaged = pos < Bytes.size();
    return journal;
}

// Each entry holds the whole note, so only the last one per run and number matters. Those are then
// matched one by one with the notes of Store.
std::vector<TStoredNote> ApplyJournal(std::vector<TStoredNote> Store,
                                      const std::vector<TJournalEntry>& Entries) {
    // The last entry of each note, in the order the notes first appear.
    std::map<std::pair<std::uint64_t, int>, std::size_t> last;
    std::vector<std::pair<std::uint64_t, int>> order;
    for (std::size_t i = 0; i < Entries.size(); ++i) {
        const auto key = std::make_pair(Entries[i].Run, Entries[i].Number);
        // emplace leaves an existing key alone and reports it, so order gets a note once: entries
        // for notes 1, 2, 1 give the order 1, 2, with note 1 taken from the third entry.
        if (last.emplace(key, i).second)
            order.push_back(key);
        else
            last[key] = i;
    }
    // Taken before the loop below replaces any note, because base digests refer to the store as it
    // was read.
    std::vector<std::uint64_t> digests;
    digests.reserve(Store.size());
    for (const TStoredNote& note : Store)
        digests.push_back(NoteDigest(note));
    // Two notes with equal content have equal digests; claiming makes the second entry go on to
    // the other copy. Closed notes are only marked, so that indexes stay valid during the loop.
    std::vector<bool> claimed(Store.size(), false);
    std::vector<bool> gone(Store.size(), false);
    std::vector<TStoredNote> added;

    for (const auto& key : order) {
        const TJournalEntry& entry = Entries[last[key]];
        std::optional<std::size_t> found;
        if (entry.BaseIndex >= 0) {
            const auto at = static_cast<std::size_t>(entry.BaseIndex);
            // The base index is tried first, as it tells equal notes apart. If a note before it
            // has gone from the store, the search below finds it by digest at its new index.
            if (at < Store.size() && !claimed[at] && digests[at] == entry.BaseDigest) found = at;
            for (std::size_t i = 0; !found && i < Store.size(); ++i)
                if (!claimed[i] && digests[i] == entry.BaseDigest) found = i;
        }
        if (found) {
            claimed[*found] = true;
            if (entry.Closed)
                gone[*found] = true;
            else
                Store[*found] = entry.Note;
            continue;
        }
        // A closed note that is not found leaves the store as it is: there is nothing to remove,
        // or it was changed there since.
        if (entry.Closed) continue;
        // The store may hold the note as it is already: written by the run's last save, which the journal
        // outlived by a crash before its removal.
        const std::uint64_t digest = NoteDigest(entry.Note);
        bool held = false;
        // The digest spares most full comparisons, but equality of the notes decides.
        for (std::size_t i = 0; i < Store.size() && !held; ++i)
            held = digests[i] == digest && Store[i] == entry.Note;
        if (!held) added.push_back(entry.Note);
    }
    std::vector<TStoredNote> notes;
    notes.reserve(Store.size() + added.size());
    for (std::size_t i = 0; i < Store.size(); ++i)
        if (!gone[i]) notes.push_back(std::move(Store[i]));
    for (TStoredNote& note : added)
        notes.push_back(std::move(note));
    return notes;
}

std::string JournalFileName(const std::string& StoreFileName, std::string_view Machine) {
    return StoreFileName + "." + LocalFileTag(StoreFileName, Machine) + ".journal";
}

TJournalWriter::TJournalWriter(std::string FileName, std::string Machine, std::uint64_t Run)
    : FFileName(std::move(FileName)), FMachine(std::move(Machine)), FRun(Run) {}

TJournalWriter::~TJournalWriter() {
    // Only the descriptor is closed. The file stays for the next start unless Retire removed it.
    if (FFd >= 0) ::close(FFd);
}

void TJournalWriter::Open() {
    // An existing journal is kept and written on at its end; O_NOFOLLOW refuses a symbolic link in
    // its place.
    const int fd = ::open(FFileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) RaiseLastOSError(errno, FFileName);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Saved before close, which may change errno.
        const int err = errno ? errno : EINVAL;
        ::close(fd);
        RaiseLastOSError(err, FFileName);
    }
    std::string start = st.st_size == 0 ? JournalHeader(FMachine) : std::string();
    start += JournalRunLine(FRun);
    if (const int err = WriteAll(fd, start.data(), start.size())) {
        ::close(fd);
        RaiseLastOSError(err, FFileName);
    }
    // A new file is found after a power cut only once its folder is on the disk too.
    if (st.st_size == 0) {
        // A bare file name has no parent path and means the current folder. Failing to open or
        // flush the folder is not reported.
        const std::string folder = std::filesystem::path(FFileName).parent_path().string();
        if (const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    // Set only when the start is written, so a failed Open is tried again by the next Append.
    FFd = fd;
}

void TJournalWriter::Append(const std::vector<TJournalEntry>& Entries) {
    if (Entries.empty()) return;
    if (FFd < 0) Open();
    // All entries go out in one piece, with one flush, and are taken back together on failure.
    std::string bytes;
    for (const TJournalEntry& entry : Entries)
        bytes += FormatJournalEntry(entry);
    // A failed write leaves no torn entry behind, which would hide every entry after it.
    const off_t before = ::lseek(FFd, 0, SEEK_END);
    int err = WriteAll(FFd, bytes.data(), bytes.size());
    // fdatasync also flushes the new file size, without which the appended bytes could not be read
    // back.
    if (!err && ::fdatasync(FFd) != 0) err = errno;
    if (err) {
        // The result of the truncation is ignored, since the first error is the one to report.
        if (before >= 0) (void)!::ftruncate(FFd, before);
        RaiseLastOSError(err, FFileName);
    }
}

void TJournalWriter::Retire() {
    if (FFd >= 0) {
        ::close(FFd);
        // Makes the next Append open a new file, with header and run line.
        FFd = -1;
    }
    // Runs even when this writer never opened the file, so a journal left by an earlier run goes
    // too.
    if (::unlink(FFileName.c_str()) != 0 && errno != ENOENT) RaiseLastOSError(errno, FFileName);
}
