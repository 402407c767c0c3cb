// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemletsIcon.h"

#include <QDirIterator>

QIcon MemletsIcon(int MaxSize) {
    QIcon icon;
    // :/hicolor/<N>x<N>/apps/org.memlets.Memlets.png, laid out as an icon theme is.
    QDirIterator it(QStringLiteral(":/hicolor"), {QStringLiteral("org.memlets.Memlets.png")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const int size = file.section(QLatin1Char('/'), -3, -3).section(QLatin1Char('x'), 0, 0).toInt();
        if (size <= MaxSize) icon.addFile(file);
    }
    return icon;
}
