#include "MemletsIcon.h"

#include <QDirIterator>

QIcon MemletsIcon() {
    QIcon icon;
    // :/hicolor/<N>x<N>/apps/org.memlets.Memlets.png, laid out as an icon theme is.
    QDirIterator it(QStringLiteral(":/hicolor"), {QStringLiteral("org.memlets.Memlets.png")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        icon.addFile(it.next());
    return icon;
}
