// SPDX-License-Identifier: GPL-3.0-or-later
// The German translation as it ships: every text of the programs translated, each with the parts it is
// given and the access key its source has, built into the .qm file the programs load; and the loading and
// filling in of translated messages.
#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {
const QString kGermanTs = QStringLiteral(MEMLETS_SOURCE_DIR "/translations/memlets_de.ts");
const QString kQmFolder = QStringLiteral(MEMLETS_QM_DIR);

// One message of a .ts file.
struct TMessage {
    QString Context;
    QString Source;
    QString Comment;
    // "unfinished", "vanished", "obsolete" or empty.
    QString Type;
    bool Numerus = false;
    // The translation, or its plural forms.
    QStringList Forms;

    std::tuple<QString, QString, QString> Key() const { return {Context, Source, Comment}; }
};

std::vector<TMessage> ParseTs(const QByteArray& Xml) {
    std::vector<TMessage> messages;
    QXmlStreamReader xml(Xml);
    QString context;
    TMessage m;
    while (xml.readNext() != QXmlStreamReader::EndDocument && !xml.hasError()) {
        if (!xml.isStartElement()) continue;
        const auto name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            m = TMessage{context, {}, {}, {}, xml.attributes().value("numerus") == QLatin1String("yes"), {}};
        } else if (name == QLatin1String("source")) {
            m.Source = xml.readElementText();
        } else if (name == QLatin1String("comment")) {
            m.Comment = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            m.Type = xml.attributes().value("type").toString();
            if (m.Numerus) {
                while (xml.readNextStartElement())
                    m.Forms << xml.readElementText();
            } else {
                m.Forms << xml.readElementText();
            }
            messages.push_back(m);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

QByteArray ReadAll(const QString& Path) {
    QFile f(Path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Path.toStdString();
    return f.readAll();
}

// The %1 ... %9 and %n of Text, sorted.
QStringList Markers(const QString& Text) {
    QStringList markers;
    static const QRegularExpression marker(QStringLiteral("%[1-9n]"));
    for (const auto& match : marker.globalMatch(Text))
        markers << match.captured();
    markers.sort();
    return markers;
}

// How many access keys Text marks: an "&" that does not stand for itself ("&&").
qsizetype AccessKeys(const QString& Text) {
    return QString(Text).remove(QLatin1String("&&")).count(QLatin1Char('&'));
}

// What is wrong with a translation, as the user would meet it: nothing to show, a part of the message lost
// or doubled, a menu item's access key or its "..." lost, a space that moves the text.
QStringList Problems(const TMessage& M) {
    QStringList problems;
    if (!M.Type.isEmpty()) problems << QStringLiteral("marked %1").arg(M.Type);
    if (M.Forms.isEmpty()) problems << QStringLiteral("no translation");
    for (const QString& form : M.Forms) {
        if (form.trimmed().isEmpty()) problems << QStringLiteral("an empty translation");
        if (Markers(form) != Markers(M.Source))
            problems << QStringLiteral("the markers %1 in place of %2")
                            .arg(Markers(form).join(','), Markers(M.Source).join(','));
        if (AccessKeys(form) != AccessKeys(M.Source))
            problems << QStringLiteral("another number of access keys");
        if (M.Source.endsWith(QLatin1String("...")) != form.endsWith(QLatin1String("...")))
            problems << QStringLiteral("the \"...\" of a command that opens a dialog");
        if (form.trimmed() != form) problems << QStringLiteral("spaces around the text");
    }
    return problems;
}

std::string Describe(const TMessage& M) { return (M.Context + QLatin1String(": ") + M.Source).toStdString(); }

TEST(TranslationCheck, FindsTheFaultsOfATranslation) {
    const struct {
        const char* Fault;
        TMessage Message;
    } cases[] = {
        {"unfinished", {"C", "New", {}, "unfinished", false, {"Neu"}}},
        {"left empty", {"C", "New", {}, {}, false, {""}}},
        {"a part lost", {"C", "%1 is a FIFO, not a file", {}, {}, false, {"ist ein FIFO"}}},
        {"a part doubled", {"C", "I/O error %1", {}, {}, false, {"E/A-Fehler %1 %1"}}},
        {"the count lost in a plural form",
         {"C", "and %n more", {}, {}, true, {"und eine weitere", "und %n"}}},
        {"the access key lost", {"C", "&Yes", {}, {}, false, {"Ja"}}},
        {"the dialog's dots lost", {"C", "Open...", {}, {}, false, {"Öffnen"}}},
        {"a space too many", {"C", "New", {}, {}, false, {"Neu "}}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Problems(c.Message).isEmpty()) << c.Fault;
    EXPECT_TRUE(Problems({"C", "&Hide only", {}, {}, false, {"Nur &ausblenden"}}).isEmpty());
    EXPECT_TRUE(Problems({"C", "Save &&%1", {}, {}, false, {"%1 && speichern"}}).isEmpty());
}

TEST(GermanTranslation, TranslatesEveryTextKeepingItsPartsAndAccessKeys) {
    const std::vector<TMessage> messages = ParseTs(ReadAll(kGermanTs));
    ASSERT_FALSE(messages.empty());
    for (const TMessage& m : messages)
        EXPECT_TRUE(Problems(m).isEmpty()) << Describe(m) << ": " << Problems(m).join("; ").toStdString();
    // One translation, or a plural form for each of German's two numbers.
    for (const TMessage& m : messages)
        EXPECT_EQ(m.Forms.size(), m.Numerus ? 2 : 1) << Describe(m);
}

// Every text the sources hand to the translation is in the .ts file, and nothing else: a text added or
// changed without scripts/update-translations would show untranslated.
TEST(GermanTranslation, HoldsEveryTextOfTheSourcesAndNoOther) {
    QTemporaryDir temp;
    const QString fresh = temp.filePath(QStringLiteral("memlets_de.ts"));
    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(MEMLETS_SOURCE_DIR));
    lupdate.start(QStringLiteral(MEMLETS_LUPDATE), {"-silent", "-locations", "none", "-extensions", "cpp,h",
                                                    "notes", "platform", "setup", "progman", "-ts", fresh});
    ASSERT_TRUE(lupdate.waitForFinished(60000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

    std::set<std::tuple<QString, QString, QString>> shipped, sources;
    for (const TMessage& m : ParseTs(ReadAll(kGermanTs)))
        shipped.insert(m.Key());
    for (const TMessage& m : ParseTs(ReadAll(fresh)))
        sources.insert(m.Key());
    for (const auto& [context, source, comment] : sources)
        EXPECT_TRUE(shipped.count({context, source, comment}))
            << "not in the translation: " << context.toStdString() << ": " << source.toStdString();
    for (const auto& [context, source, comment] : shipped)
        EXPECT_TRUE(sources.count({context, source, comment}))
            << "no longer in the sources: " << context.toStdString() << ": " << source.toStdString();
}

// The .qm file the build makes, and the programs load, gives every translation of the .ts file.
TEST(GermanTranslation, TheBuiltFileGivesEveryTranslation) {
    QTranslator translator;
    ASSERT_TRUE(translator.load(QDir(kQmFolder).filePath(QStringLiteral("memlets_de.qm"))));
    for (const TMessage& m : ParseTs(ReadAll(kGermanTs))) {
        const QByteArray context = m.Context.toUtf8(), source = m.Source.toUtf8(),
                         comment = m.Comment.toUtf8();
        const char* disambiguation = m.Comment.isEmpty() ? nullptr : comment.constData();
        if (m.Numerus) {
            // German's forms: one, and every other number.
            EXPECT_EQ(translator.translate(context, source, disambiguation, 1), m.Forms.value(0))
                << Describe(m);
            EXPECT_EQ(translator.translate(context, source, disambiguation, 5), m.Forms.value(1))
                << Describe(m);
        } else {
            EXPECT_EQ(translator.translate(context, source, disambiguation), m.Forms.value(0)) << Describe(m);
        }
    }
}

// The translations found by LoadTranslations, installed on this test's application for one test.
class LoadTranslationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FOldDataDirs = qgetenv("XDG_DATA_DIRS");
        FOldDataHome = qgetenv("XDG_DATA_HOME");
        // No translation in the user's data folder, and the data folders only where a test puts them.
        qputenv("XDG_DATA_HOME", QFile::encodeName(Temp.filePath(QStringLiteral("home"))));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(Temp.filePath(QStringLiteral("none"))));
    }
    void TearDown() override {
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        qputenv("XDG_DATA_DIRS", FOldDataDirs);
        qputenv("XDG_DATA_HOME", FOldDataHome);
    }
    // A data folder holding the built German translation, as a system-wide installation does.
    void InstallSystemWide() {
        const QString data = Temp.filePath(QStringLiteral("usr/share"));
        const QString folder = data + QLatin1String("/memlets/translations");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(QDir(kQmFolder).filePath(QStringLiteral("memlets_de.qm")),
                                folder + QLatin1String("/memlets_de.qm")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(data));
    }

    QTemporaryDir Temp;

private:
    QByteArray FOldDataDirs, FOldDataHome;
};

// A copy that MemletsSetup installed into a folder of its own has no translation beside it: it finds the
// system-wide one.
TEST_F(LoadTranslationsTest, AProgramWithoutTranslationsBesideItFindsTheSystemWideOne) {
    ASSERT_NO_FATAL_FAILURE(InstallSystemWide());
    EXPECT_TRUE(LoadTranslations(QLocale(QLocale::German, QLocale::Germany)));
    EXPECT_EQ(QCoreApplication::translate("TfrmMain", "Exit"), "Beenden");
    // Qt's own texts too: the standard buttons of the dialogs.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
}

TEST_F(LoadTranslationsTest, ALanguageWithoutTranslationKeepsTheSourceTexts) {
    ASSERT_NO_FATAL_FAILURE(InstallSystemWide());
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c(),
                                  QLocale(QLocale::Finnish, QLocale::Finland)}) {
        SCOPED_TRACE(locale.name().toStdString());
        EXPECT_FALSE(LoadTranslations(locale));
        EXPECT_EQ(QCoreApplication::translate("TfrmMain", "Exit"), "Exit");
    }
}

TEST_F(LoadTranslationsTest, NoTranslationFoundKeepsTheSourceTexts) {
    EXPECT_FALSE(LoadTranslations(QLocale(QLocale::German, QLocale::Germany)));
    EXPECT_EQ(QCoreApplication::translate("TfrmMain", "Exit"), "Exit");
}

TEST(FillIn, PutsEachPartInItsPlaceAsItIs) {
    const struct {
        const char* Text;
        std::string_view First, Second;
        std::string Filled;
    } cases[] = {
        {"%1 is larger than %2 MiB", "Memlets.dat", "256", "Memlets.dat is larger than 256 MiB"},
        // A translation may put the parts in another order.
        {"%2: %1", "first", "second", "second: first"},
        // A file name is bytes, not always UTF-8.
        {"Kann Datei %1 nicht öffnen", "/tmp/caf\xE9.txt", "", "Kann Datei /tmp/caf\xE9.txt nicht öffnen"},
        // A part that holds a marker is not filled in again.
        {"%1 and %2", "100%2", "x", "100%2 and x"},
        {"%1 and %3", "a", "b", "a and %3"},
        {"100% of %1%", "it", "", "100% of it%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillIn(QString::fromUtf8(c.Text), {c.First, c.Second}), c.Filled) << c.Text;
}
} // namespace
