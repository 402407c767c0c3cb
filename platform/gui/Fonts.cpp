// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

QString MatchFontFamily(const std::string& Name, std::size_t FieldWidth) {
    const QString name = QString::fromStdString(Name);
    // Only a name that filled its field can have been cut; match only those, and only with a GUI present.
    if (Name.size() + 4 < FieldWidth || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return name;
    const QStringList families = QFontDatabase::families();
    if (families.contains(name, Qt::CaseInsensitive)) return name;
    for (const QString& f : families)
        if (f.startsWith(name, Qt::CaseInsensitive)) return f;
    return name;
}

QFont ToQFont(const TFontData& Font) {
    QFont f;
    f.setFamilies({MatchFontFamily(Font.Name)});
    if (Font.Size > 0) f.setPointSize(Font.Size);
    f.setBold(Font.Bold);
    f.setItalic(Font.Italic);
    f.setUnderline(Font.Underline);
    f.setStrikeOut(Font.StrikeOut);
    f.setFixedPitch(Font.Pitch == TFontPitch::fpFixed);
    return f;
}

TFontDatabaseWarmUp::TFontDatabaseWarmUp() : FThread([] { QFontDatabase::families(); }) {}

TFontDatabaseWarmUp::~TFontDatabaseWarmUp() { FThread.join(); }
