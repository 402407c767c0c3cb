// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemletsIcon.h"

#include <QDir>

QIcon MemletsIcon(int MaxSize) {
    QIcon icon;
    // :/hicolor/<N>x<N>/apps/org.memlets.Memlets.png, laid out as an icon theme is. The folders are listed
    // without a name filter: a filter would bring in the regular-expression engine for this alone.
    const QDir sizes(QStringLiteral(":/hicolor"));
    for (const QString& folder : sizes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString file = sizes.filePath(folder + QStringLiteral("/apps/org.memlets.Memlets.png"));
        if (folder.section(QLatin1Char('x'), 0, 0).toInt() <= MaxSize && QFile::exists(file))
            icon.addFile(file);
    }
    return icon;
}
