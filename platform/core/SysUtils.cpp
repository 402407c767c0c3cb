#include "SysUtils.h"

#include <cerrno>
#include <filesystem>

std::string InOutErrorMessage(int ErrorCode) {
    switch (ErrorCode) {
    case 2: return "Datei nicht gefunden";
    case 3: return "Ungültiger Dateiname";
    case 4: return "Zu viele Dateien geöffnet";
    case 5: return "Dateizugriff verweigert";
    case 100: return "Lesen nach Dateiende (EOF)";
    case 101: return "Kapazität der Diskette/Festplatte erschöpft";
    case 106: return "Ungültige numerische Eingabe";
    default: return "I/O-Fehler " + std::to_string(ErrorCode);
    }
}

EInOutError::EInOutError(int ErrorCode) : Exception(InOutErrorMessage(ErrorCode)), ErrorCode(ErrorCode) {}

EFOpenError::EFOpenError(const std::string& FileName)
    : Exception("Kann Datei " + FileName + " nicht öffnen") {}

EFCreateError::EFCreateError(const std::string& FileName)
    : Exception("Kann Datei " + FileName + " nicht erstellen") {}

int ErrnoToErrorCode(int Errno, const std::string& Path) {
    switch (Errno) {
    case ENOENT: {
        if (Path.empty()) return 2;
        std::error_code ec;
        const auto parent = std::filesystem::path(Path).parent_path();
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
    if (A.size() != B.size()) return false;
    for (std::size_t i = 0; i < A.size(); ++i)
        if (UpperAscii(A[i]) != UpperAscii(B[i])) return false;
    return true;
}

std::uint64_t Fnv1a(std::string_view Bytes, std::uint64_t Hash) {
    for (const char c : Bytes) {
        Hash ^= static_cast<unsigned char>(c);
        Hash *= 1099511628211ull;
    }
    return Hash;
}
