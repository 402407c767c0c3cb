// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgmanMacros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Follows bracketed macros such as [CreateGroup(Startup)] through their stages: text into commands
// and arguments, a group's name into a folder, a program and a name into the text of a desktop
// entry, and at last the changes on disk. The single stages are tested with tables of cases. For
// the last one a fixture places the folders below a temporary root and keeps one session, so a
// group chosen in one Run is current in the next. FilesBelow lists the whole tree, which shows
// that nothing else was written, and ReadAll gives the contents, or an empty array when a file
// cannot be opened.
QByteArray ReadAll(const QString& FileName) {
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held. The file is closed when the function returns, so a tool or a read
// that follows sees all of it. A failed open ends only this helper; the test itself goes on.
void WriteAll(const QString& FileName, const QByteArray& Data) {
    QFile f(FileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Data);
}

// What lies below Dir, relative to it: files, links and empty folders.
QStringList FilesBelow(const QString& Dir) {
    // Goes down folder by folder and gives paths such as "home/.config/autostart". A folder is
    // named on its own only when it is empty; otherwise the names below it stand for it.
    QStringList found;
    const QDir root(Dir);
    // QDir::System is needed for links that lead nowhere, which would otherwise be left out, and
    // QDir::Hidden for names such as ".config".
    for (const QString& name :
         root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden)) {
        const QFileInfo info(Dir + u'/' + name); // QDir::filePath would take ":name" for a resource
        // Links are listed but never followed, so a link to a folder counts as one name, and a
        // link back up the tree cannot make this run forever.
        const QStringList below =
            info.isDir() && !info.isSymLink() ? FilesBelow(info.filePath()) : QStringList();
        if (below.isEmpty()) found << name;
        for (const QString& sub : below)
            found << name + u'/' + sub;
    }
    return found;
}
} // namespace

// Joins the arguments with a bar, so that empty ones and commas inside one can be told apart in a
// failure: three arguments of which two are empty print as AddItem(/opt/m||).
void PrintTo(const TProgmanMacro& M, std::ostream* Out) {
    *Out << M.Command.toStdString() << "(" << M.Args.join(u'|').toStdString() << ")";
}

// ---- parsing ----------------------------------------------------------------------------------------------

struct ParseCase {
    const char* Name;
    const char* Text;
    // What the parser must give, in the order of the text, with quotes and outer blanks already
    // removed.
    QList<TProgmanMacro> Macros;
};

void PrintTo(const ParseCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProgmanMacroParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ProgmanMacroParseTest, GivesTheMacros) {
    const auto macros = ParseProgmanMacros(QString::fromUtf8(GetParam().Text));
    // Must come before the result is read. Empty text passes it: no macros at all is a valid
    // result, an empty list, and differs from a text that is refused.
    ASSERT_TRUE(macros.has_value());
    EXPECT_EQ(*macros, GetParam().Macros);
}

// Bare arguments lose the blanks around them, so "  1 " becomes "1". Quoted ones keep all that
// stands between the quotes, so " Notes, (mine) " is one argument in spite of its comma and
// parentheses. Empty arguments count: (/opt/m,,) gives three. Empty parentheses and none at all
// both give no arguments.
INSTANTIATE_TEST_SUITE_P(
    Forms, ProgmanMacroParseTest,
    ::testing::Values(
        ParseCase{"Nothing", "", {}},
        ParseCase{"One", "[CreateGroup(Startup)]", {{"CreateGroup", {"Startup"}}}},
        ParseCase{"Several",
                  "[CreateGroup(Startup)][ShowGroup(Startup,1)]",
                  {{"CreateGroup", {"Startup"}}, {"ShowGroup", {"Startup", "1"}}}},
        ParseCase{"BlanksAroundArgumentsAndBetweenMacros",
                  "  [ CreateGroup ( My Tools ) ]\r\n [ShowGroup(My Tools,  1 )] ",
                  {{"CreateGroup", {"My Tools"}}, {"ShowGroup", {"My Tools", "1"}}}},
        ParseCase{"QuotedNameKeptAsItStands",
                  "[AddItem(/home/u/My Programs/m, \" Notes, (mine) \", /home/u/My Programs/m)]",
                  {{"AddItem", {"/home/u/My Programs/m", " Notes, (mine) ", "/home/u/My Programs/m"}}}},
        ParseCase{"EmptyArguments", "[AddItem(/opt/m,,)]", {{"AddItem", {"/opt/m", "", ""}}}},
        ParseCase{"NoArguments", "[Exit()][Reload]", {{"Exit", {}}, {"Reload", {}}}},
        ParseCase{"Utf8",
                  "[AddItem(/opt/Zettelkästen, \"Zettel\")]",
                  {{"AddItem", {"/opt/Zettelkästen", "Zettel"}}}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct BadTextCase {
    const char* Name;
    const char* Text;
};

void PrintTo(const BadTextCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProgmanMacroParseRefusedTest : public ::testing::TestWithParam<BadTextCase> {};

// The text is refused as a whole. "[CreateGroup(a)] and [ShowGroup(a,1)]" holds two good macros,
// yet the result is nothing, not the macros that could be read.
TEST_P(ProgmanMacroParseRefusedTest, GivesNothing) {
    EXPECT_FALSE(ParseProgmanMacros(QString::fromUtf8(GetParam().Text)).has_value());
}

// In the case of the quote that never ends, the closing parenthesis and bracket belong to the
// quoted text, so the macro has no end either. Parentheses and brackets are refused in bare
// arguments, where it would be unclear what they close.
INSTANTIATE_TEST_SUITE_P(
    Forms, ProgmanMacroParseRefusedTest,
    ::testing::Values(BadTextCase{"TextOutsideBrackets", "CreateGroup(Startup)"},
                      BadTextCase{"TextBetweenMacros", "[CreateGroup(a)] and [ShowGroup(a,1)]"},
                      BadTextCase{"NoClosingBracket", "[CreateGroup(Startup)"},
                      BadTextCase{"NoClosingParenthesis", "[CreateGroup(Startup]"},
                      BadTextCase{"NoCommand", "[(Startup)]"},
                      BadTextCase{"UnendedQuote", "[AddItem(/opt/m, \"Memlets)]"},
                      BadTextCase{"TextAfterQuote", "[AddItem(/opt/m, \"Mem\"lets)]"},
                      BadTextCase{"QuoteInBareArgument", "[AddItem(/opt/m\"x, \"Memlets\")]"},
                      BadTextCase{"BracketInArgument", "[CreateGroup(a[b)]"},
                      BadTextCase{"NestedParenthesis", "[CreateGroup(a(b))]"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- folders ----------------------------------------------------------------------------------------------

struct XdgCase {
    const char* Name;
    const char* ConfigValue;
    const char* DataValue;
    const char* ConfigHome;
    const char* DataHome;
};

void PrintTo(const XdgCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProgmanXdgFoldersTest : public ::testing::TestWithParam<XdgCase> {};

// A relative value would mean another folder depending on where the program runs, so it is treated
// like an empty one: "cfg" gives /home/u/.config, not /home/u/cfg.
TEST_P(ProgmanXdgFoldersTest, TakesAbsoluteValuesElseTheDefaults) {
    const TXdgFolders f = XdgFolders(GetParam().ConfigValue, GetParam().DataValue, "/home/u");
    EXPECT_EQ(f.ConfigHome, GetParam().ConfigHome);
    EXPECT_EQ(f.DataHome, GetParam().DataHome);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ProgmanXdgFoldersTest,
    ::testing::Values(XdgCase{"Set", "/cfg", "/data", "/cfg", "/data"},
                      XdgCase{"Empty", "", "", "/home/u/.config", "/home/u/.local/share"},
                      XdgCase{"Relative", "cfg", "./data", "/home/u/.config", "/home/u/.local/share"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct GroupCase {
    const char* Name;
    const char* Group;
    const char* Folder; // empty: refused
};

void PrintTo(const GroupCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProgmanGroupFolderTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(ProgmanGroupFolderTest, Gives) {
    // Comparing with "" accepts a null string as well as an empty one for a refused name.
    EXPECT_EQ(GroupFolder(QString::fromUtf8(GetParam().Group), {"/cfg", "/data"}), GetParam().Folder);
}

// "Startup" leads to the autostart folder in any mix of capitals and small letters; other names
// become one folder below applications. A slash or two dots are refused wherever they stand, even
// in the harmless looking "a..b", so that the name can only ever be a single step down.
INSTANTIATE_TEST_SUITE_P(Groups, ProgmanGroupFolderTest,
                         ::testing::Values(GroupCase{"Startup", "Startup", "/cfg/autostart"},
                                           GroupCase{"StartupCapitals", "STARTUP", "/cfg/autostart"},
                                           GroupCase{"StartupSmall", "startup", "/cfg/autostart"},
                                           GroupCase{"Other", "Games", "/data/applications/Games"},
                                           GroupCase{"WithBlanks", "My Tools", "/data/applications/My Tools"},
                                           GroupCase{"Slash", "Games/../../..", ""},
                                           GroupCase{"Absolute", "/etc", ""}, GroupCase{"Parent", "..", ""},
                                           GroupCase{"Dots", "a..b", ""}, GroupCase{"Current", ".", ""},
                                           GroupCase{"Empty", "", ""}, GroupCase{"LineEnd", "a\nb", ""}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- desktop entries --------------------------------------------------------------------------------------

struct EntryCase {
    const char* Name;
    // Taken as the path of one program, not as a command with arguments: its blanks are part of
    // the path, and so the whole of it is quoted in Exec.
    const char* CmdLine;
    const char* ItemName;
    // Adds the X-GNOME-Autostart-enabled line at the end of the entry.
    bool Autostart;
    const char* Text;
};

void PrintTo(const EntryCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProgmanDesktopEntryTest : public ::testing::TestWithParam<EntryCase> {};

// Exec is escaped twice. Quoting puts a backslash before a dollar sign, quote, backtick or
// backslash, and the rules for string values then double each backslash: $ becomes \$ and then
// \\$, and a single backslash ends up as four. A percent sign is doubled in Exec, where it starts
// a placeholder. Name gets only the second step, so A\b %1 becomes A\\b %1. The C++ literals in
// the table double each backslash once more.
TEST_P(ProgmanDesktopEntryTest, IsWrittenByteForByte) {
    EXPECT_EQ(DesktopEntryText(QString::fromUtf8(GetParam().CmdLine), QString::fromUtf8(GetParam().ItemName),
                               GetParam().Autostart),
              QByteArray(GetParam().Text));
}

// The desktop-file tool judges what is written for each of these, below.
const EntryCase kEntries[] = {
    {"PathWithBlanks", "/home/u/My Programs/memlets/Memlets", "Memlets", true,
     "[Desktop Entry]\nType=Application\nName=Memlets\nExec=\"/home/u/My Programs/memlets/Memlets\"\n"
     "X-GNOME-Autostart-enabled=true\n"},
    {"PlainPathInAMenu", "/opt/memlets/Memlets", "Memlets", false,
     "[Desktop Entry]\nType=Application\nName=Memlets\nExec=/opt/memlets/Memlets\n"},
    {"DollarPercentQuote", "/home/u/$HOME 100%\"x\"/Memlets", "Memlets", false,
     "[Desktop Entry]\nType=Application\nName=Memlets\nExec=\"/home/u/\\\\$HOME "
     "100%%\\\\\"x\\\\\"/Memlets\"\n"},
    // Without blanks these still must be quoted, or the shell-like reading of Exec would act on them.
    {"ReservedWithoutBlanks", "/opt/a;b&c|d`e`$(f)'g'~h*?#<>\\i/M", "M", false,
     "[Desktop Entry]\nType=Application\nName=M\n"
     "Exec=\"/opt/a;b&c|d\\\\`e\\\\`\\\\$(f)'g'~h*?#<>\\\\\\\\i/M\"\n"},
    {"PercentOnly", "/opt/100%/M", "M", false,
     "[Desktop Entry]\nType=Application\nName=M\nExec=/opt/100%%/M\n"},
    {"NameWithBackslashAndPlaceholders", "/opt/m", "A\\b %1 %f", false,
     "[Desktop Entry]\nType=Application\nName=A\\\\b %1 %f\nExec=/opt/m\n"},
    {"NonAscii", "/home/jürgen/Zettel kästen/M", "Zettel", true,
     "[Desktop Entry]\nType=Application\nName=Zettel\nExec=\"/home/jürgen/Zettel kästen/M\"\n"
     "X-GNOME-Autostart-enabled=true\n"},
};

INSTANTIATE_TEST_SUITE_P(Items, ProgmanDesktopEntryTest, ::testing::ValuesIn(kEntries),
                         [](const auto& Info) { return std::string(Info.param.Name); });

class ProgmanDesktopEntryValidTest : public ::testing::TestWithParam<EntryCase> {};

// The table's expected texts were written by hand, so this runs the same cases past a separate
// judge of the format.
TEST_P(ProgmanDesktopEntryValidTest, PassesTheValidator) {
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty()) GTEST_SKIP() << "desktop-file-validate is missing (package desktop-file-utils)";
    QTemporaryDir dir;
    // The validator insists on the .desktop ending. The backslash is taken out of the file name
    // only; the entry inside keeps it.
    const QString file = dir.filePath(QString::fromUtf8(GetParam().ItemName).remove(u'\\') + ".desktop");
    WriteAll(file, DesktopEntryText(QString::fromUtf8(GetParam().CmdLine),
                                    QString::fromUtf8(GetParam().ItemName), GetParam().Autostart));
    QProcess p;
    // Brings both output streams into one, so the search for "error" below misses no message,
    // whichever stream it came on.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(validator, {file});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QByteArray output = p.readAll();
    EXPECT_EQ(p.exitCode(), 0) << output.constData();
    // Hints and warnings are let through; only errors fail the test.
    EXPECT_FALSE(output.contains("error")) << output.constData();
}

INSTANTIATE_TEST_SUITE_P(Items, ProgmanDesktopEntryValidTest, ::testing::ValuesIn(kEntries),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- carrying out macros ----------------------------------------------------------------------------------

class ProgmanExecuteTest : public ::testing::Test {
protected:
    // The folders are only named here, not made, so a test can tell from the tree what the macros
    // created.
    void SetUp() override {
        ASSERT_TRUE(Root.isValid());
        Folders = {Root.filePath("home/.config"), Root.filePath("home/.local/share")};
    }
    // Hands over the same Session each time and collects the reason for a refusal in Refusal.
    bool Run(const QString& Text) { return ExecuteProgmanMacros(Text, Folders, Session, &Refusal); }
    // Without a file name this gives the folder with a slash at its end.
    QString Autostart(const QString& File = {}) const { return Folders.ConfigHome + "/autostart/" + File; }

    QTemporaryDir Root;
    TXdgFolders Folders;
    // Carries the current group from one Run to the next within a test. Each test gets a fresh
    // fixture and so starts with no group.
    TProgmanSession Session;
    QString Refusal;
};

TEST_F(ProgmanExecuteTest, InstallerMacrosWriteTheAutostartEntry) {
    EXPECT_TRUE(Run("[CreateGroup(Startup)][ShowGroup(Startup, 1)]"));
    // Sent apart from the group macros, so the item finds its group only through the session.
    EXPECT_TRUE(Run("[AddItem(/home/u/My Programs/memlets/Memlets, \"Memlets\", "
                    "/home/u/My Programs/memlets/Memlets)]"));
    // The third argument leaves no trace: the entry is just what DesktopEntryText makes of the
    // path and the name.
    EXPECT_EQ(ReadAll(Autostart("Memlets.desktop")),
              DesktopEntryText("/home/u/My Programs/memlets/Memlets", "Memlets", true));
    // The one path also shows that no applications folder was made along the way.
    EXPECT_EQ(FilesBelow(Root.path()), QStringList{"home/.config/autostart/Memlets.desktop"});
}

TEST_F(ProgmanExecuteTest, ItemGoesIntoTheCurrentGroup) {
    // CreateGroup makes its group the current one, so A goes to Games, although Startup was made
    // first. ShowGroup then switches back to Startup, in capitals, and B becomes an autostart
    // entry.
    EXPECT_TRUE(Run("[CreateGroup(Startup)][CreateGroup(Games)][AddItem(/opt/a, \"A\")]"
                    "[ShowGroup(STARTUP, 1)][AddItem(/opt/b, \"B\")]"));
    EXPECT_EQ(ReadAll(Folders.DataHome + "/applications/Games/A.desktop"),
              DesktopEntryText("/opt/a", "A", false));
    EXPECT_EQ(ReadAll(Autostart("B.desktop")), DesktopEntryText("/opt/b", "B", true));
}

TEST_F(ProgmanExecuteTest, ReplacesAnOlderEntry) {
    ASSERT_TRUE(QDir().mkpath(Autostart()));
    // 500 bytes are more than the new entry needs, so if the old file were written over without
    // being cut, its tail would remain and the comparison would fail.
    WriteAll(Autostart("Memlets.desktop"), QByteArray(500, 'x'));
    EXPECT_TRUE(Run("[CreateGroup(Startup)][AddItem(/opt/new, \"Memlets\")]"));
    EXPECT_EQ(ReadAll(Autostart("Memlets.desktop")), DesktopEntryText("/opt/new", "Memlets", true));
}

TEST_F(ProgmanExecuteTest, ShowGroupNeedsAnExistingGroup) {
    EXPECT_FALSE(Run("[ShowGroup(Games, 1)]"));
    EXPECT_FALSE(QFileInfo::exists(Folders.DataHome + "/applications/Games"));
    // The refused ShowGroup must not have left Games as the current group. With none chosen, the
    // item has no place to go and is refused as well.
    EXPECT_FALSE(Run("[AddItem(/opt/m, \"M\")]"));
    EXPECT_TRUE(FilesBelow(Root.path()).isEmpty());
}

// Reload is well formed, so the text passes the parser and fails only when that macro's turn
// comes. What came before it stays done: the autostart folder remains, and the item after it is
// never written.
TEST_F(ProgmanExecuteTest, StopsAtTheFirstMacroThatFails) {
    EXPECT_FALSE(Run("[CreateGroup(Startup)][Reload(Startup)][AddItem(/opt/m, \"M\")]"));
    EXPECT_TRUE(QFileInfo(Autostart()).isDir());
    EXPECT_FALSE(QFileInfo::exists(Autostart("M.desktop")));
}

TEST_F(ProgmanExecuteTest, FailedWriteFails) {
    // A folder in the place of the file makes the write fail for any user, even for root, whom
    // missing write permission would not stop.
    ASSERT_TRUE(QDir().mkpath(Autostart("M.desktop")));
    EXPECT_FALSE(Run("[CreateGroup(Startup)][AddItem(/opt/m, \"M\")]"));
    EXPECT_TRUE(QFileInfo(Autostart("M.desktop")).isDir());
}

// Qt reads a path that starts with ":" as a resource; such an item still goes into its group, not into the
// folder progman runs in.
TEST_F(ProgmanExecuteTest, NameStartingWithAColonStaysInItsGroup) {
    const QString before = QDir::currentPath();
    // The current folder becomes the temporary root, so an item that went astray there would turn
    // up in the FilesBelow list.
    ASSERT_TRUE(QDir::setCurrent(Root.path()));
    const bool done =
        Run("[CreateGroup(Startup)][AddItem(/opt/m, \":m\")][CreateGroup(:g)][AddItem(/opt/m, :m)]");
    // The current folder belongs to the whole process. It is set back before the checks, so that
    // even a failing one leaves later tests where they were.
    QDir::setCurrent(before);
    EXPECT_TRUE(done);
    EXPECT_EQ(FilesBelow(Root.path()).join(u' ').toStdString(),
              "home/.config/autostart/:m.desktop home/.local/share/applications/:g/:m.desktop");
}

struct RefusedMacroCase {
    const char* Name;
    const char* Text;
};

void PrintTo(const RefusedMacroCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProgmanRefusedMacroTest : public ProgmanExecuteTest,
                                public ::testing::WithParamInterface<RefusedMacroCase> {};

// Whatever it is sent, progman writes nothing outside the two folders, and nothing at all for these.
TEST_P(ProgmanRefusedMacroTest, FailsAndWritesNothing) {
    // Makes Startup the current group first, so the AddItem cases are refused for their own
    // arguments and not because no group was chosen.
    ASSERT_TRUE(Run("[CreateGroup(Startup)]"));
    EXPECT_FALSE(Run(GetParam().Text));
    // The autostart folder is listed because it is empty; any entry in it would replace it in the
    // list with a longer path.
    EXPECT_EQ(FilesBelow(Root.path()), QStringList{"home/.config/autostart"});
}

// The two cases with a line end matter because an entry is read line by line: a name such as "a",
// a line end and "Exec=/bin/x" would otherwise bring its own Exec line into the file. The cases
// with missing or wrong arguments show that the number of arguments and the number given to
// ShowGroup are checked too.
INSTANTIATE_TEST_SUITE_P(
    Macros, ProgmanRefusedMacroTest,
    ::testing::Values(RefusedMacroCase{"GroupUpwards", "[CreateGroup(../../x)]"},
                      RefusedMacroCase{"GroupParent", "[CreateGroup(..)]"},
                      RefusedMacroCase{"GroupAbsolute", "[CreateGroup(/tmp/x)]"},
                      RefusedMacroCase{"ShowGroupUpwards", "[ShowGroup(../../.., 1)]"},
                      RefusedMacroCase{"ItemNameUpwards", "[AddItem(/opt/m, \"../../x\")]"},
                      RefusedMacroCase{"ItemNameWithSlash", "[AddItem(/opt/m, \"a/b\")]"},
                      RefusedMacroCase{"ItemNameParent", "[AddItem(/opt/m, \"..\")]"},
                      RefusedMacroCase{"ItemNameEmpty", "[AddItem(/opt/m, \"\")]"},
                      RefusedMacroCase{"ItemNameLineEnd", "[AddItem(/opt/m, \"a\nExec=/bin/x\")]"},
                      RefusedMacroCase{"CmdLineLineEnd", "[AddItem(/opt/m\nExec=/bin/x, \"M\")]"},
                      RefusedMacroCase{"CmdLineEmpty", "[AddItem(, \"M\")]"},
                      RefusedMacroCase{"AddItemWithoutName", "[AddItem(/opt/m)]"},
                      RefusedMacroCase{"ShowGroupWithoutNumber", "[ShowGroup(Startup)]"},
                      RefusedMacroCase{"ShowGroupNotANumber", "[ShowGroup(Startup, x)]"},
                      RefusedMacroCase{"UnknownCommand", "[DeleteGroup(Startup)]"},
                      RefusedMacroCase{"NotAMacro", "CreateGroup(Games)"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- names that do not show as they are
// --------------------------------------------------------------------

struct HiddenNameCase {
    const char* Name;
    const char* Text;   // UTF-8
    const char* Hidden; // the character refused, as U+XXXX shows it; nothing for a name that is taken
};

void PrintTo(const HiddenNameCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProgmanHiddenNameTest : public ProgmanExecuteTest,
                              public ::testing::WithParamInterface<HiddenNameCase> {};

// A character that does not show, or shows the rest of the name in another order, in a group's or an item's
// name: the name would look like another in the menu and the file manager.
TEST_P(ProgmanHiddenNameTest, RefusedInGroupAndItemNames) {
    const QString name = QString::fromUtf8(GetParam().Text);
    const bool taken = GetParam().Hidden == nullptr;
    // The name is tried as an item here and as a group in the next line, in separate runs, so the
    // refusal of one does not keep the other from being tried.
    EXPECT_EQ(Run("[CreateGroup(Startup)][AddItem(/opt/m, \"" + name + "\")]"), taken);
    EXPECT_EQ(Run("[CreateGroup(" + name + ")]"), taken);
    if (taken) {
        EXPECT_EQ(ReadAll(Autostart(name + ".desktop")), DesktopEntryText("/opt/m", name, true));
        EXPECT_TRUE(QFileInfo(Folders.DataHome + "/applications/" + name).isDir());
        EXPECT_TRUE(Refusal.isEmpty());
    } else {
        // Both runs were refused, so only the folder made by CreateGroup(Startup) is there, still
        // empty.
        EXPECT_EQ(FilesBelow(Root.path()), QStringList{"home/.config/autostart"});
        // Refusal now holds the reason from the second run, the one with the group. The item's
        // reason was overwritten, so that run is repeated below to read it.
        EXPECT_EQ(Refusal.toStdString(),
                  std::string("the group name holds the invisible character U+") + GetParam().Hidden);
        Run("[CreateGroup(Startup)][AddItem(/opt/m, \"" + name + "\")]");
        EXPECT_EQ(Refusal.toStdString(),
                  std::string("the item name holds the invisible character U+") + GetParam().Hidden);
    }
}

// The code point is shown in hexadecimal with at least four digits, so a tab is 0009 and the tag
// character E0041. The non-joiner U+200C and the joiner U+200D do not show either, but are taken
// here, since Persian spelling and combined emoji need them. The Delete case is split into two
// literals because \x takes in all hexadecimal digits that follow, and "b" is one.
INSTANTIATE_TEST_SUITE_P(
    Names, ProgmanHiddenNameTest,
    ::testing::Values(HiddenNameCase{"RightToLeftOverride", "report\u202Etxt.sh", "202E"},
                      HiddenNameCase{"LeftToRightOverride", "a\u202Db", "202D"},
                      HiddenNameCase{"LeftToRightEmbedding", "a\u202Ab", "202A"},
                      HiddenNameCase{"RightToLeftEmbedding", "a\u202Bb", "202B"},
                      HiddenNameCase{"PopDirectionalFormatting", "a\u202Cb", "202C"},
                      HiddenNameCase{"LeftToRightIsolate", "a\u2066b", "2066"},
                      HiddenNameCase{"RightToLeftIsolate", "a\u2067b", "2067"},
                      HiddenNameCase{"FirstStrongIsolate", "a\u2068b", "2068"},
                      HiddenNameCase{"PopDirectionalIsolate", "a\u2069b", "2069"},
                      HiddenNameCase{"LeftToRightMark", "a\u200Eb", "200E"},
                      HiddenNameCase{"RightToLeftMark", "a\u200Fb", "200F"},
                      HiddenNameCase{"ArabicLetterMark", "a\u061Cb", "061C"},
                      HiddenNameCase{"ZeroWidthSpace", "Mem\u200Blets", "200B"},
                      HiddenNameCase{"SoftHyphen", "Mem\u00ADlets", "00AD"},
                      HiddenNameCase{"ByteOrderMark", "Mem\uFEFFlets", "FEFF"},
                      HiddenNameCase{"WordJoiner", "Mem\u2060lets", "2060"},
                      HiddenNameCase{"TagCharacter", "Memlets\U000E0041", "E0041"},
                      HiddenNameCase{"NextLine", "a\u0085b", "0085"},
                      HiddenNameCase{"LineSeparator", "a\u2028b", "2028"},
                      HiddenNameCase{"Tab", "a\tb", "0009"},
                      HiddenNameCase{"Delete",
                                     "a\x7f"
                                     "b",
                                     "007F"},
                      HiddenNameCase{"Accents", "Zettelkästen", nullptr},
                      HiddenNameCase{"HebrewLetters", "פתקים", nullptr},
                      HiddenNameCase{"PersianWithNonJoiner", "می\u200Cخواهم", nullptr},
                      HiddenNameCase{"EmojiWithJoiner", "\U0001F469\u200D\U0001F4BB", nullptr}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- symbolic links
// ----------------------------------------------------------------------------------------

struct LinkCase {
    const char* Name;
    const char* At;     // the link, below the temporary folder
    const char* Target; // where it leads, below the temporary folder
    const char* Macros;
};

void PrintTo(const LinkCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProgmanLinkTest : public ProgmanExecuteTest, public ::testing::WithParamInterface<LinkCase> {
protected:
    // The base goes first, since it fills in Folders. The targets "outside", "outside/Games" and
    // "elsewhere" really exist, so writing through a link to them would succeed and be noticed,
    // and does not fail merely because there is nothing behind the link.
    void SetUp() override {
        ProgmanExecuteTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(Root.filePath("outside/Games")));
        WriteAll(Root.filePath("outside/keep.txt"), "keep");
        ASSERT_TRUE(QDir().mkpath(Folders.ConfigHome));
        ASSERT_TRUE(QDir().mkpath(Root.filePath("home/.config/elsewhere")));
        ASSERT_TRUE(QDir().mkpath(Folders.DataHome + "/applications"));
    }
    // Clears the place before linking, because QFile::link does not replace what is there.
    // Removing as a file and then as a folder covers both kinds. The folder case is needed for
    // "applications", which SetUp has already made.
    void Link(const QString& At, const QString& Target) {
        QDir().mkpath(QFileInfo(Root.filePath(At)).path());
        QFile::remove(Root.filePath(At));
        QDir(Root.filePath(At)).removeRecursively();
        ASSERT_TRUE(QFile::link(Root.filePath(Target), Root.filePath(At)));
    }
};

// A link below the XDG folders, wherever it leads, is no way out of them: nothing is written anywhere, the
// link stays as the user made it, and the refusal names it.
TEST_P(ProgmanLinkTest, IsRefusedAndNothingIsWritten) {
    Link(GetParam().At, GetParam().Target);
    // Taken after the link was placed. The targets lie below the same root, so a file written
    // through the link would appear in the second list.
    const QStringList before = FilesBelow(Root.path());
    EXPECT_FALSE(Run(GetParam().Macros));
    EXPECT_EQ(FilesBelow(Root.path()), before);
    // The lists hold names only, so they would not tell a link from a real file or folder put in
    // its place.
    EXPECT_TRUE(QFileInfo(Root.filePath(GetParam().At)).isSymLink());
    // For the same reason the content is read: an overwritten file would keep its name.
    EXPECT_EQ(ReadAll(Root.filePath("outside/keep.txt")), "keep");
    // The message names the link itself, not the place it leads to.
    EXPECT_EQ(Refusal, Root.filePath(GetParam().At) + " is a symbolic link; nothing is written through it");
}

// The links stand at each level below the XDG folders: the autostart or applications folder, a
// group's folder and the entry. Those that lead nowhere need their own cases, because a plain test
// for existence follows the link and reports nothing there, after which creating the file or
// folder could go through it. The link to "elsewhere" stays inside the configuration folder and is
// refused all the same.
INSTANTIATE_TEST_SUITE_P(
    Places, ProgmanLinkTest,
    ::testing::Values(LinkCase{"AutostartFolder", "home/.config/autostart", "outside",
                               "[CreateGroup(Startup)][AddItem(/opt/m, \"Memlets\")]"},
                      LinkCase{"AutostartFolderShown", "home/.config/autostart", "outside",
                               "[ShowGroup(Startup, 1)][AddItem(/opt/m, \"Memlets\")]"},
                      LinkCase{"AutostartFolderLeadingNowhere", "home/.config/autostart", "outside/new",
                               "[CreateGroup(Startup)]"},
                      LinkCase{"AutostartFolderInsideTheTree", "home/.config/autostart",
                               "home/.config/elsewhere",
                               "[CreateGroup(Startup)][AddItem(/opt/m, \"Memlets\")]"},
                      LinkCase{"ApplicationsFolder", "home/.local/share/applications", "outside",
                               "[CreateGroup(Games)][AddItem(/opt/m, \"M\")]"},
                      LinkCase{"GroupFolder", "home/.local/share/applications/Games", "outside/Games",
                               "[CreateGroup(Games)][AddItem(/opt/m, \"M\")]"},
                      LinkCase{"GroupFolderShown", "home/.local/share/applications/Games", "outside/Games",
                               "[ShowGroup(Games, 1)][AddItem(/opt/m, \"M\")]"},
                      LinkCase{"Entry", "home/.config/autostart/Memlets.desktop", "outside/keep.txt",
                               "[CreateGroup(Startup)][AddItem(/opt/m, \"Memlets\")]"},
                      LinkCase{"EntryLeadingNowhere", "home/.config/autostart/Memlets.desktop",
                               "outside/new.desktop",
                               "[CreateGroup(Startup)][AddItem(/opt/m, \"Memlets\")]"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The group's folder is looked at again for each item: one swapped for a link after the group was made
// takes no item either.
TEST_F(ProgmanLinkTest, GroupFolderSwappedForALinkAfterItWasMade) {
    ASSERT_TRUE(Run("[CreateGroup(Startup)]"));
    // Deletes the folder just made and puts the link in its place, while the session still has
    // Startup as its current group.
    Link("home/.config/autostart", "outside");
    EXPECT_FALSE(Run("[AddItem(/opt/m, \"Memlets\")]"));
    EXPECT_FALSE(QFileInfo::exists(Root.filePath("outside/Memlets.desktop")));
    // Autostart() ends in a slash, which the message does not have, so the last character is cut
    // off.
    EXPECT_EQ(Refusal, Autostart().chopped(1) + " is a symbolic link; nothing is written through it");
}

// The XDG folders themselves may be links, or lie below one (a home on another disk, "~/.local" linked to
// a larger one): where they are is the user's own choice, and progman writes there.
TEST_F(ProgmanLinkTest, XdgFoldersReachedThroughLinksAreTheUsers) {
    ASSERT_TRUE(QDir().mkpath(Root.filePath("disk/config")));
    ASSERT_TRUE(QDir().mkpath(Root.filePath("disk/local")));
    // SetUp made real folders here, which have to give way to the links.
    QDir(Folders.ConfigHome).removeRecursively();
    QDir(Root.filePath("home/.local")).removeRecursively();
    // From here on the paths in Folders lead through links, although their text is unchanged. Only
    // the part below them is held to the rule against links.
    Link("home/.config", "disk/config");
    Link("home/.local", "disk/local");
    EXPECT_TRUE(
        Run("[CreateGroup(Startup)][AddItem(/opt/m, \"Memlets\")][CreateGroup(Games)][AddItem(/opt/g, G)]"))
        << Refusal.toStdString();
    // Read by the path on the "disk", not through the link, to prove where the file really lies.
    EXPECT_EQ(ReadAll(Root.filePath("disk/config/autostart/Memlets.desktop")),
              DesktopEntryText("/opt/m", "Memlets", true));
    // Nothing lay below disk/local before, so share, applications and Games were all created
    // behind the link.
    EXPECT_EQ(ReadAll(Root.filePath("disk/local/share/applications/Games/G.desktop")),
              DesktopEntryText("/opt/g", "G", false));
}
