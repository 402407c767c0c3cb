// SPDX-License-Identifier: GPL-3.0-or-later
// Turning the programs' font descriptions into Qt fonts.
#pragma once

#include "FontData.h"
#include "SysColors.h"

#include <QFont>
#include <QString>

#include <thread>

// The installed family for a stored face name. A stored name may have been cut to its field's width; such a
// name is matched to the first installed family that begins with it. Otherwise the name itself, which the
// font system substitutes as usual.
QString MatchFontFamily(const std::string& Name, std::size_t FieldWidth = 32);

QFont ToQFont(const TFontData& Font);

// Reads the system's fonts into Qt's font database on a thread of its own while the program sets up (Qt's
// font database may be used from any thread). The first text laid out would otherwise wait for it: about 8 ms
// of a start on a desktop with a few hundred fonts. Made once the application object is, and gone before it:
// it waits for the thread as it goes.
class TFontDatabaseWarmUp {
public:
    TFontDatabaseWarmUp();
    ~TFontDatabaseWarmUp();
    TFontDatabaseWarmUp(const TFontDatabaseWarmUp&) = delete;
    TFontDatabaseWarmUp& operator=(const TFontDatabaseWarmUp&) = delete;

private:
    std::thread FThread;
};
