// SPDX-License-Identifier: GPL-3.0-or-later
// Exception classes of the run-time library, the error codes of file operations, and text compared without
// regard to the case of the ASCII letters.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Base of every failure the programs report; the message has no full stop of its own.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& Message) : std::runtime_error(Message) {}
    std::string Message() const { return what(); }
};

// A failed file operation, identified by its Windows error code (2 file not found, 3 invalid name, 5 access
// denied, 101 disk full ...).
class EInOutError : public Exception {
public:
    explicit EInOutError(int ErrorCode);
    EInOutError(int ErrorCode, const std::string& Message) : Exception(Message), ErrorCode(ErrorCode) {}
    int ErrorCode;
};

class EFOpenError : public Exception {
public:
    explicit EFOpenError(const std::string& FileName);
};

class EFCreateError : public Exception {
public:
    explicit EFCreateError(const std::string& FileName);
};

// The message the run-time library gives for a Windows error code.
std::string InOutErrorMessage(int ErrorCode);

// errno of a failed call on Path, as the Windows error code that stands for it. A missing entry whose folder
// is missing too is an invalid name (3), as Windows reports it.
int ErrnoToErrorCode(int Errno, const std::string& Path = {});

// Throws EInOutError for errno of a failed call on Path.
[[noreturn]] void RaiseLastOSError(int Errno, const std::string& Path = {});

// C with a to z made upper case; every other byte, those of UTF-8 sequences among them, as it is.
constexpr char UpperAscii(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C; }

// Text with a to z made upper case.
std::string UpperCase(std::string_view Text);

// Whether A and B are the same text without regard to the case of a to z.
bool SameText(std::string_view A, std::string_view B);

// FNV-1a, 64 bits, continued from Hash: a digest of a note, a store or a path that is the same on every
// computer and in every run.
inline constexpr std::uint64_t Fnv1aSeed = 14695981039346656037ull;
std::uint64_t Fnv1a(std::string_view Bytes, std::uint64_t Hash = Fnv1aSeed);
