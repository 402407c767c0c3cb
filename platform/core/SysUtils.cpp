// SPDX-License-Identifier: GPL-3.0-or-later
#include "SysUtils.h"

#include "Translations.h"

#include <QCoreApplication>

#include <cerrno>
#include <filesystem>

// Turns failed file operations into exceptions with translated messages. RaiseLastOSError maps
// errno through ErrnoToErrorCode, and the EInOutError constructor looks the resulting code up in
// InOutErrorMessage. The message is translated when the exception is constructed, so translations
// installed later do not change it. The text helpers at the end work byte by byte and keep no
// state.
std::string InOutErrorMessage(int ErrorCode) {
    QString text;
    switch (ErrorCode) {
    case 2: text = QCoreApplication::translate("Files", "Datei nicht gefunden"); break;
    case 3: text = QCoreApplication::translate("Files", "Ungültiger Dateiname"); break;
    case 4: text = QCoreApplication::translate("Files", "Zu viele Dateien geöffnet"); break;
    case 5: text = QCoreApplication::translate("Files", "Dateizugriff verweigert"); break;
    case 100: text = QCoreApplication::translate("Files", "Lesen nach Dateiende (EOF)"); break;
    case 101:
        text = QCoreApplication::translate("Files", "Kapazität der Diskette/Festplatte erschöpft");
        break;
    case 106: text = QCoreApplication::translate("Files", "Ungültige numerische Eingabe"); break;
    default:
        // A code outside the table stays visible as its number: without a translation, 32 gives
        // "I/O-Fehler 32".
        return FillIn(QCoreApplication::translate("Files", "I/O-Fehler %1"), {std::to_string(ErrorCode)});
    }
    return text.toStdString();
}

EInOutError::EInOutError(int ErrorCode) : Exception(InOutErrorMessage(ErrorCode)), ErrorCode(ErrorCode) {}

EFOpenError::EFOpenError(const std::string& FileName)
    : Exception(FillIn(QCoreApplication::translate("Files", "Kann Datei %1 nicht öffnen"), {FileName})) {}

EFCreateError::EFCreateError(const std::string& FileName)
    : Exception(FillIn(QCoreApplication::translate("Files", "Kann Datei %1 nicht erstellen"), {FileName})) {}

int ErrnoToErrorCode(int Errno, const std::string& Path) {
    switch (Errno) {
    case ENOENT: {
        if (Path.empty()) return 2;
        std::error_code ec;
        const auto parent = std::filesystem::path(Path).parent_path();
        // A bare "notes.txt" has an empty parent and stays 2; "/a/b/notes.txt" gives 3 when /a/b
        // is no folder. Passing ec keeps a failed check from throwing, and such a failure also
        // counts as 3.
        if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) return 3;
        return 2;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL: return 3;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return 5;
    case EMFILE:
    case ENFILE: return 4;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 101;
    default: return Errno;
    }
}

void RaiseLastOSError(int Errno, const std::string& Path) {
    throw EInOutError(ErrnoToErrorCode(Errno, Path));
}

std::string UpperCase(std::string_view Text) {
    std::string upper(Text);
    for (char& c : upper)
        c = UpperAscii(c);
    return upper;
}

bool SameText(std::string_view A, std::string_view B) {
    // Changing ASCII case never changes the length, so unequal sizes settle the answer and keep
    // B[i] in range below.
    if (A.size() != B.size()) return false;
    for (std::size_t i = 0; i < A.size(); ++i)
        if (UpperAscii(A[i]) != UpperAscii(B[i])) return false;
    return true;
}

std::uint64_t Fnv1a(std::string_view Bytes, std::uint64_t Hash) {
    for (const char c : Bytes) {
        // Without the cast, a byte from 0x80 up would be sign-extended where char is signed and
        // would change the upper bits of Hash too.
        Hash ^= static_cast<unsigned char>(c);
        // The product wraps modulo 2^64. Hashing "a" and passing the result on as Hash for "b"
        // equals hashing "ab".
        Hash *= 1099511628211ull;
    }
    return Hash;
}
