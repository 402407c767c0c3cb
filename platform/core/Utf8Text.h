// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 text as Qt holds it, every character kept.
#pragma once

#include <QString>

#include <string_view>

// Utf8 as a QString. QString::fromUtf8 drops a U+FEFF at the very start, taking it for a byte order mark; in
// a note's text it is a character the user put there, and stays.
QString Utf8ToQString(std::string_view Utf8);
