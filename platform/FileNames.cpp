/*
 * Splits '/'-separated paths as plain strings, and finds the running program through Linux's /proc
 * link, giving an empty string when that fails.
 */
#include "FileNames.h"

#include <filesystem>

std::string ChangeFileExt(const std::string& FileName, const std::string& Ext) {
    const auto slash = FileName.find_last_of('/');
    const auto dot = FileName.find_last_of('.');
    // A full stop in a folder name starts no extension: "/a.b/c" with ".ini" becomes "/a.b/c.ini".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return FileName + Ext;
    return FileName.substr(0, dot) + Ext;
}

std::string ExeFileName() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string ExtractFileDir(const std::string& FileName) {
    const auto slash = FileName.find_last_of('/');
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return FileName.substr(0, slash);
}
