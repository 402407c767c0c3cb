// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utf8Text.h"

#include <QStringDecoder>

// ConvertInitialBom passes a leading U+FEFF through as text; Stateless turns a sequence cut off at
// the end into replacement characters.
QString Utf8ToQString(std::string_view Utf8) {
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(Utf8.data(), static_cast<qsizetype>(Utf8.size())));
}
