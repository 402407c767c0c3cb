// SPDX-License-Identifier: GPL-3.0-or-later
// Turning the programs' font descriptions into Qt fonts.
#pragma once

#include "FontData.h"
#include "SysColors.h"

#include <QFont>
#include <QString>

// The installed family for a stored face name. A stored name may have been cut to its field's width; such a
// name is matched to the first installed family that begins with it. Otherwise the name itself, which the
// font system substitutes as usual.
QString MatchFontFamily(const std::string& Name, std::size_t FieldWidth = 32);

QFont ToQFont(const TFontData& Font);
