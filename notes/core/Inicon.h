// SPDX-License-Identifier: GPL-3.0-or-later
// One value of the settings file: one key in one section. Nothing is kept between calls: every read and
// write opens the file anew, so a change made by hand is seen at the next call.
#pragma once

#include <string>

// "IniCon": a connection to one entry of the INI (settings) file.
class TIniCon {
public:
    explicit TIniCon(std::string Name = {}) : Name(std::move(Name)) {}

    // What the entry is called in the program (IniCon, iniAbfrage); the key when IniEntry is empty.
    std::string Name;
    // Empty: the settings file beside the program.
    std::string IniFileName;
    // Empty: the entry is switched off; nothing is read or written.
    std::string IniSection;
    // Empty: the entry's Name is the key.
    std::string IniEntry;
    std::string IniDefaultValue;

    // The stored text, read as UTF-8 or, failing that, Windows-1252; IniDefaultValue when the file, the
    // section or the key is missing.
    std::string ReadValue() const;
    // The stored bytes as they are (from a UTF-16 settings file already UTF-8), for callers that must decode
    // them field by field.
    std::string ReadRawValue() const;
    // Raises Exception "Kann nicht nach <file> schreiben" when the file cannot be written.
    void WriteValue(const std::string& Value) const;
    // True for 1, TRUE, Y, YES, WAHR, J, JA in any case of a to z.
    bool ReadBoolValue() const;

    // The file this entry reads and writes.
    std::string ResolvedFileName() const;
};
