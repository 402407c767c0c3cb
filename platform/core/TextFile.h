// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the programs' text files: UTF-8 with a Windows-1252 fallback on read, CR LF on write,
// and whole-file replacement that never leaves half a file behind.
#pragma once

#include "SysUtils.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

bool IsValidUtf8(std::string_view Bytes);

// Appends Code in UTF-8's encoding; the codes of surrogates too, which UTF-8 proper leaves out.
void AppendUtf8(std::string& Out, char32_t Code);

// The number of bytes a UTF-8 sequence claims by its first byte: 1 for ASCII and for a byte that starts no
// sequence.
std::size_t Utf8SequenceLength(unsigned char Lead);

// Windows-1252 bytes as UTF-8. The five codes that Windows-1252 leaves undefined map to the C1 controls.
std::string Cp1252ToUtf8(std::string_view Bytes);

// Bytes as UTF-8 text, line by line: a line that is valid UTF-8 stays as it is, any other line is read as
// Windows-1252. Line ends are kept.
std::string DecodeText(std::string_view Bytes);

// The longest prefix of Utf8 that has at most MaxBytes bytes and does not split a character.
std::string_view Utf8Prefix(std::string_view Utf8, std::size_t MaxBytes);

// Splits text into lines. A line ends at CR LF, CR or LF; a last line without a line end is still a line,
// and a line end at the very end adds no empty line. Characters with code 0 are kept.
std::vector<std::string_view> SplitLineViews(std::string_view Text);

// Calls Visit with each line of Text, split as SplitLineViews splits it, without a list of them all.
template <class TVisit> void ForEachLine(std::string_view Text, TVisit&& Visit) {
    const std::size_t n = Text.size();
    // The next CR and the next LF, each looked for only once it has been passed.
    std::size_t cr = Text.find('\r');
    std::size_t lf = Text.find('\n');
    std::size_t start = 0;
    while (start < n) {
        const std::size_t end = std::min(cr, lf);
        if (end == std::string_view::npos) break;
        Visit(Text.substr(start, end - start));
        start = end + (end == cr && lf == end + 1 ? 2 : 1);
        if (cr < start) cr = Text.find('\r', start);
        if (lf < start) lf = Text.find('\n', start);
    }
    if (start < n) Visit(Text.substr(start));
}

// The same, as the store reads it: a character with code 0 ends the text.
std::vector<std::string> SplitLines(std::string_view Text);

// Writes all Size bytes to the open file Fd, going on after interruptions and partial writes. 0 when done,
// else the errno that stopped it (ENOSPC for a write that made no progress and gave no reason).
int WriteAll(int Fd, const char* Data, std::size_t Size);

// What ReadFileBytes will not read: no file but a FIFO, a device or a socket (reading one may wait for ever
// or never end), or a file larger than the reader takes. The message names it and says what it is.
class ENotATextFile : public Exception {
public:
    using Exception::Exception;
};

// The whole content of a file. Raises EFOpenError when it cannot be opened, EInOutError when reading fails,
// ENotATextFile for a FIFO, device or socket, or for a file of more than MaxBytes bytes; of those, none is
// read, and only a file is opened at all (opening a device may already do something).
std::string ReadFileBytes(const std::string& FileName, std::size_t MaxBytes = SIZE_MAX);

// Whether FileName is there, and is not a file nor a link to one: a folder, a FIFO, a device, a socket, or a
// link to one of them or to nothing. WriteFileAtomic refuses to replace such a thing.
bool IsThereButNoFile(const std::string& FileName);

// Replaces FileName by Data: the data goes to a new file in the same folder, is flushed to the disk and then
// renamed over FileName, so that a failure at any point leaves the old file whole. A file that the user may
// not write is refused as Windows refuses it, and so is anything that is not a file (a folder, a FIFO, a
// device, a socket): nothing is written into it, beside it or over it. A symbolic link to a file is written
// through, the link staying a link. Raises EInOutError.
void WriteFileAtomic(const std::string& FileName, std::string_view Data);

// The same inside the open folder FolderFd: Name is replaced by Data through a new file beside it, written,
// flushed and renamed over it. Mode is the mode the new file keeps (0: as it is made); no link is followed to
// make the new file. Path names the file in the error raised (EInOutError).
void ReplaceFileAt(int FolderFd, const std::string& Name, std::string_view Data, unsigned Mode,
                   const std::string& Path);

// Removes the new files that writes of FileName by WriteFileAtomic left behind when the program was killed
// before their rename. Only for a file that no other program writes at the same time. Failures are ignored:
// a leftover file harms nothing but the space it takes.
void RemoveLeftoverWrites(const std::string& FileName);

// A text file written line by line, each line ended by CR LF: created or emptied on construction, closed on
// Close or destruction. Raises EInOutError for a file that cannot be created or a line that cannot be
// written; what was written before a failure stays.
class TTextFileWriter {
public:
    explicit TTextFileWriter(const std::string& FileName);
    ~TTextFileWriter();
    TTextFileWriter(const TTextFileWriter&) = delete;
    TTextFileWriter& operator=(const TTextFileWriter&) = delete;

    void WriteLine(std::string_view Line);
    void Close();

private:
    std::string FFileName;
    int FFd = -1;
};
