// SPDX-License-Identifier: GPL-3.0-or-later
// The programs' texts in the user's language: the translation loaded at start, and the messages that are
// made of a translated text and parts the file system gives.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

class QLocale;

// The name of the programs' translation files without language and extension: memlets_de.qm and so on.
inline constexpr const char* kTranslationName = "memlets";

// Where the programs' translation is looked for, in this order: the folder "translations" beside the program
// (a build, a copy MemletsSetup installed together with its translations), "../share/memlets/translations"
// relative to the program (an installation under a prefix), "memlets/translations" in the XDG data folders
// (the system-wide one, for a copy that MemletsSetup installed without them), and Qt's own translations
// folder.
QStringList TranslationFolders();

// Installs on the application object the programs' translation into the language of Locale and Qt's own
// (qtbase: the standard buttons and dialogs), where they are found. The source texts are English: an English
// or C locale loads neither. Returns whether the programs' translation was loaded.
bool LoadTranslations(const QLocale& Locale);
// The same for the system locale, as LANGUAGE, LC_ALL, LC_MESSAGES and LANG name it. Qt reads them itself:
// the locale need not be generated on the system.
bool LoadTranslations();

// What Make gives with the translations of the system locale loaded: for a message that a program prints
// before it has made its application object, which translations need. One is made for the while then.
std::string TranslatedBeforeStart(const std::function<std::string()>& Make);

// Text with its %1 ... %9 replaced by Args in one pass, as UTF-8: a translated message whose parts are kept
// byte for byte (a file name need not be UTF-8). A marker without its argument stays as it is; an argument
// that holds a marker is not replaced again.
std::string FillIn(const QString& Text, std::initializer_list<std::string_view> Args);
