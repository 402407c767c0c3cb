// SPDX-License-Identifier: GPL-3.0-or-later
#include "Translations.h"

#include "FileNames.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

// Finds and installs the translations, and puts values into translated messages. LoadTranslations
// passes the folders listed here to Install, which stops at the first one that works. The
// translators belong to the application object, so one must exist before loading;
// TranslatedBeforeStart makes a temporary one when there is none.
QStringList TranslationFolders() {
    const QString program = QString::fromStdString(FolderPart(ExeFileName()));
    QStringList folders{program + QLatin1String("/translations"),
                        program + QLatin1String("/../share/memlets/translations")};
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << data + QLatin1String("/memlets/translations");
    folders << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The first of equal entries is kept, so the search order stands.
    folders.removeDuplicates();
    return folders;
}

namespace {
// Loads the first of Folders that has Name's translation into Locale's language, and installs it.
bool Install(const QLocale& Locale, const QString& Name, const QStringList& Folders) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    for (const QString& folder : Folders)
        if (translator->load(Locale, Name, QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator))
            return true;
    delete translator;
    return false;
}
} // namespace

bool LoadTranslations(const QLocale& Locale) {
    if (!QCoreApplication::instance()) return false;
    if (Locale.language() == QLocale::C || Locale.language() == QLocale::English) return false;
    const bool own = Install(Locale, QLatin1String(kTranslationName), TranslationFolders());
    // Its result is dropped: a missing Qt translation does not change what the caller is told.
    Install(Locale, QStringLiteral("qtbase"), {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
    return own;
}

bool LoadTranslations() { return LoadTranslations(QLocale::system()); }

std::string TranslatedBeforeStart(const std::function<std::string()>& Make) {
    if (QCoreApplication::instance()) return Make();
    int argc = 1;
    char name[] = "memlets";
    char* argv[] = {name, nullptr};
    // The application object keeps references to argc and argv, so they are declared before it and
    // outlive it. Make's result is built before app is destroyed along with its translators.
    const QCoreApplication app(argc, argv);
    LoadTranslations();
    return Make();
}

std::string FillIn(const QString& Text, std::initializer_list<std::string_view> Args) {
    const std::string text = Text.toStdString();
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A marker is one digit long: "%10" is the first argument followed by "0". With the
        // arguments "a%2" and "4", "%1: %2" becomes "a%2: 4", since inserted text goes to out and
        // is not scanned.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            if (const auto n = static_cast<std::size_t>(text[i + 1] - '1'); n < Args.size()) {
                out += Args.begin()[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}
