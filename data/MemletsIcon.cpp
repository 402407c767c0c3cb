// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemletsIcon.h"

#include <QDirIterator>
#include <QFileInfo>

QIcon MemletsIcon(int MaxSize) {
    QIcon icon;
    // :/hicolor/<N>x<N>/apps/org.memlets.Memlets.png, laid out as an icon theme is. The files are picked by
    // their name here rather than by the iterator's name filter, which brings in the regular-expression
    // engine for this alone.
    QDirIterator it(QStringLiteral(":/hicolor"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (QFileInfo(file).fileName() != QLatin1String("org.memlets.Memlets.png")) continue;
        const int size = file.section(QLatin1Char('/'), -3, -3).section(QLatin1Char('x'), 0, 0).toInt();
        if (size <= MaxSize) icon.addFile(file);
    }
    return icon;
}
