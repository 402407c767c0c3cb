// SPDX-License-Identifier: GPL-3.0-or-later
#include "Inicon.h"

#include "FileNames.h"
#include "PrivateProfile.h"
#include "SysUtils.h"
#include "TextFile.h"
#include "Translations.h"

#include <QCoreApplication>

// Reads and writes a single INI entry, working out the file, section and entry name afresh at each
// call, so that a changed setting counts from the next access on.
std::string TIniCon::ResolvedFileName() const {
    return IniFileName.empty() ? ChangeFileExt(ExeFileName(), ".INI") : IniFileName;
}

std::string TIniCon::ReadRawValue() const {
    // Without a section not even IniDefaultValue is returned, and WriteValue does nothing.
    if (IniSection.empty()) return {};
    return GetPrivateProfileString(IniSection, IniEntry.empty() ? Name : IniEntry, IniDefaultValue,
                                   ResolvedFileName());
}

std::string TIniCon::ReadValue() const { return DecodeText(ReadRawValue()); }

void TIniCon::WriteValue(const std::string& Value) const {
    if (IniSection.empty()) return;
    const std::string file = ResolvedFileName();
    if (!WritePrivateProfileString(IniSection, IniEntry.empty() ? Name : IniEntry, Value, file))
        throw Exception(FillIn(QCoreApplication::translate("Files", "Kann nicht nach %1 schreiben"), {file}));
}

bool TIniCon::ReadBoolValue() const {
    const std::string text = UpperCase(ReadValue());
    // The whole value must match, in any case: "yes" and "Ja" are true, while "2", "on" and an
    // empty value are false.
    for (const char* word : {"1", "TRUE", "Y", "YES", "WAHR", "J", "JA"})
        if (text == word) return true;
    return false;
}
