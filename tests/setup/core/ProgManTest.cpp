// SPDX-License-Identifier: GPL-3.0-or-later
#include "DdeClient.h"
#include "uPm.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {
// What a conversation saw; it outlives the conversation, which TProgMan destroys.
struct TConvLog {
    // One entry for each SetLink call, service and topic joined by a bar. A refused link is listed
    // too.
    QStringList Links;
    // Holds the refused macro as well, since it is logged before the refusal is decided. A macro
    // sent while an answer is still due is not logged.
    QList<QByteArray> Macros;
    bool RefuseLink = false;
    // Counts from 0 in Macros. The default of -1 matches nothing, because the comparison comes
    // after the macro was appended and the index is then at least 0.
    int RefuseMacro = -1;  // the index of the macro not to hand over
    int RefuseAnswer = -1; // the index of the macro answered as not carried out
    int Closes = 0;
    bool Destroyed = false;
};

// Stands in for the real conversation: it writes each call to the log and fails where the log's
// switches say so. The switches are read at the time of the call, so a test may set them before
// the TProgMan is made.
class TRecordingConv : public TDdeClientConv {
public:
    // Keeps a reference, so the log has to outlive the conversation; even the destructor writes to
    // it.
    explicit TRecordingConv(TConvLog& Log) : FLog(Log) {}
    ~TRecordingConv() override { FLog.Destroyed = true; }
    bool SetLink(const QString& Service, const QString& Topic) override {
        FLog.Links << Service + u'|' + Topic;
        return !FLog.RefuseLink;
    }
    // As the real conversation: a macro sent with WaitFlg holds the next one until its answer was taken.
    bool ExecuteMacro(const QByteArray& Cmd, bool WaitFlg) override {
        // Refused without a trace in the log. Code that sends a second macro without taking the
        // first answer therefore shows up as a macro missing from the list.
        if (FAwaited) return false;
        FLog.Macros << Cmd;
        // The macro was just appended, so size - 1 is its own index. A refused macro leaves no
        // answer to wait for.
        if (FLog.Macros.size() - 1 == FLog.RefuseMacro) return false;
        FAwaited = WaitFlg;
        return true;
    }
    // False when no answer is due, so a wait without a macro sent with WaitFlg counts as a
    // failure.
    bool WaitForAnswer() override {
        if (!FAwaited) return false;
        // Cleared before the answer is judged: a macro answered with no also frees the
        // conversation for the next one.
        FAwaited = false;
        // The last macro logged is the one being answered, as no other could be logged while its
        // answer was due.
        return FLog.Macros.size() - 1 != FLog.RefuseAnswer;
    }
    void CloseLink() override { ++FLog.Closes; }

private:
    TConvLog& FLog;
    bool FAwaited = false;
};

class ProgManTest : public ::testing::Test {
protected:
    // Hands the conversation over to the TProgMan, whose constructor already sets the link. A test
    // that wants the link refused has to set RefuseLink before calling this.
    std::unique_ptr<TProgMan> Make() {
        return std::make_unique<TProgMan>(nullptr, std::make_unique<TRecordingConv>(Log));
    }

    // The message of the EProgManError that Action raises; empty when it raises none.
    static std::string ErrorOf(const std::function<void()>& Action) {
        try {
            Action();
        } catch (const EProgManError& E) {
            // Only EProgManError is caught. Another exception passes through and fails the test.
            return E.Message();
        }
        return {};
    }

    // A member of the fixture, so it is still there when a TProgMan local to the test body goes
    // and its conversation writes Destroyed.
    TConvLog Log;
};

// Has a blank in it on purpose: the command line goes into the macro without quotes.
const QString kPath = QStringLiteral("/home/u/My Programs/memlets/Memlets");
} // namespace

// ---- the conversation -------------------------------------------------------------------------------------

TEST_F(ProgManTest, LinksToTheProgramManagerTopic) {
    auto pm = Make();
    // Making the object is enough to set the link, exactly once, and it sends no macro yet.
    EXPECT_EQ(Log.Links, QStringList{"PROGMAN|PROGMAN"});
    EXPECT_TRUE(Log.Macros.isEmpty());
}

TEST_F(ProgManTest, RefusedLinkRaisesAndDestroysTheConversation) {
    Log.RefuseLink = true;
    // The constructor raises, so there is no finished TProgMan whose destructor could clean up.
    // The conversation handed to it has to be destroyed all the same.
    EXPECT_EQ(ErrorOf([&] { Make(); }), "Failed to establish DDE Link");
    EXPECT_TRUE(Log.Destroyed);
    EXPECT_TRUE(Log.Macros.isEmpty());
}

TEST_F(ProgManTest, ClosesTheLinkAndDestroysTheConversationWhenItGoes) {
    auto pm = Make();
    // Checked while the object lives, so that the count of 1 below can only come from its
    // destruction.
    EXPECT_EQ(Log.Closes, 0);
    pm.reset();
    EXPECT_EQ(Log.Closes, 1);
    EXPECT_TRUE(Log.Destroyed);
}

// ---- the macros -------------------------------------------------------------------------------------------

struct MacroCase {
    const char* Name;
    std::function<void(TProgMan&)> Action;
    // The complete list in the order of sending; a macro too many fails the case as well as one
    // missing.
    QList<QByteArray> Macros;
};

// Lets gtest print the case by its name instead of dumping the bytes of the struct.
void PrintTo(const MacroCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProgManMacroTest : public ProgManTest, public ::testing::WithParamInterface<MacroCase> {};

// In a case with two macros, the second is logged only if no answer to the first is still due, so
// this also checks that a requested answer is taken in between.
TEST_P(ProgManMacroTest, SendsExactly) {
    auto pm = Make();
    GetParam().Action(*pm);
    EXPECT_EQ(Log.Macros, GetParam().Macros);
}

// AddItem sends the command line twice, bare, with the quoted item name between. The literals with
// UTF-8 bytes are split after \xB6 because the c that follows is a hex digit and would be read as
// part of the escape. The last argument makes the case name part of the test name, so the names
// must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Operations, ProgManMacroTest,
    ::testing::Values(MacroCase{"CreateGroupHidden",
                                [](TProgMan& P) { P.CreateGroup("Startup", false); },
                                {"[CreateGroup(Startup)]"}},
                      MacroCase{"CreateGroupShown",
                                [](TProgMan& P) { P.CreateGroup("Startup", true); },
                                {"[CreateGroup(Startup)]", "[ShowGroup(Startup, 1)]"}},
                      MacroCase{"GroupNameWithBlanks",
                                [](TProgMan& P) { P.CreateGroup("My Tools", false); },
                                {"[CreateGroup(My Tools)]"}},
                      MacroCase{"AddItemPathWithBlanks",
                                [](TProgMan& P) { P.AddItem(kPath, "Memlets"); },
                                {"[AddItem(/home/u/My Programs/memlets/Memlets, \"Memlets\", "
                                 "/home/u/My Programs/memlets/Memlets)]"}},
                      // The item name is quoted, so what ends a bare argument may stand in it.
                      MacroCase{"ItemNameWithCommaAndParentheses",
                                [](TProgMan& P) { P.AddItem("/opt/m", "Notes, (mine)"); },
                                {"[AddItem(/opt/m, \"Notes, (mine)\", /opt/m)]"}},
                      // Placeholders and escapes in an argument go out as they stand.
                      MacroCase{"PlaceholdersUnchanged",
                                [](TProgMan& P) { P.AddItem("/opt/%1 %s\\n", "%2 %s"); },
                                {"[AddItem(/opt/%1 %s\\n, \"%2 %s\", /opt/%1 %s\\n)]"}},
                      MacroCase{"NonAsciiAsUtf8",
                                [](TProgMan& P) { P.AddItem("/opt/Notizblöcke", "Zettel ä"); },
                                {"[AddItem(/opt/Notizbl\xC3\xB6"
                                 "cke, \"Zettel \xC3\xA4\", /opt/Notizbl\xC3\xB6"
                                 "cke)]"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- refused arguments ------------------------------------------------------------------------------------

enum class TArg { Group, CmdLine, ItemName };

struct RefusedCase {
    const char* Name;
    // Says which argument gets the character; the other arguments of the call are harmless.
    TArg Arg;
    // Turned into a QString through QLatin1Char, one char for one character.
    char Char;
};

void PrintTo(const RefusedCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProgManRefusedArgumentTest : public ProgManTest, public ::testing::WithParamInterface<RefusedCase> {};

// Puts the character in the middle of one argument, for a group My,Group, and expects the message
// of that operation. The log must stay empty: the arguments have to be checked before the first
// macro goes out.
TEST_P(ProgManRefusedArgumentTest, RaisesAndSendsNothing) {
    auto pm = Make();
    const QString c = QString(QLatin1Char(GetParam().Char));
    std::function<void()> action;
    std::string message;
    switch (GetParam().Arg) {
    case TArg::Group: {
        const QString group = "My" + c + "Group";
        // Takes group by value, because the string ends with this block while the action runs
        // after the switch.
        action = [&, group] { pm->CreateGroup(group, true); };
        message = "Could not create group " + group.toStdString();
        break;
    }
    case TArg::CmdLine:
        action = [&, c] { pm->AddItem("/opt/a" + c + "b", "Memlets"); };
        // The message names the item and not the command line, even though the command line is
        // what was refused.
        message = "Could not add item Memlets";
        break;
    case TArg::ItemName: {
        const QString name = "M" + c + "m";
        action = [&, name] { pm->AddItem("/opt/m", name); };
        message = "Could not add item " + name.toStdString();
        break;
    }
    }
    EXPECT_EQ(ErrorOf(action), message);
    EXPECT_TRUE(Log.Macros.isEmpty());
}

// An item name has three cases where the other two arguments have six. It stands in quotes, so a
// comma and parentheses are allowed in it, while a quote or a square bracket is refused in all
// three arguments.
INSTANTIATE_TEST_SUITE_P(Characters, ProgManRefusedArgumentTest,
                         ::testing::Values(RefusedCase{"GroupQuote", TArg::Group, '"'},
                                           RefusedCase{"GroupComma", TArg::Group, ','},
                                           RefusedCase{"GroupOpenParen", TArg::Group, '('},
                                           RefusedCase{"GroupCloseParen", TArg::Group, ')'},
                                           RefusedCase{"GroupOpenBracket", TArg::Group, '['},
                                           RefusedCase{"GroupCloseBracket", TArg::Group, ']'},
                                           RefusedCase{"CmdLineQuote", TArg::CmdLine, '"'},
                                           RefusedCase{"CmdLineComma", TArg::CmdLine, ','},
                                           RefusedCase{"CmdLineOpenParen", TArg::CmdLine, '('},
                                           RefusedCase{"CmdLineCloseParen", TArg::CmdLine, ')'},
                                           RefusedCase{"CmdLineOpenBracket", TArg::CmdLine, '['},
                                           RefusedCase{"CmdLineCloseBracket", TArg::CmdLine, ']'},
                                           RefusedCase{"ItemNameQuote", TArg::ItemName, '"'},
                                           RefusedCase{"ItemNameOpenBracket", TArg::ItemName, '['},
                                           RefusedCase{"ItemNameCloseBracket", TArg::ItemName, ']'}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- refused macros ---------------------------------------------------------------------------------------

struct FailedMacroCase {
    const char* Name;
    // Counts from 0: for CreateGroup with showing, 0 is the CreateGroup macro and 1 is ShowGroup.
    int RefuseMacro;
    bool Answered; // the macro is handed over, and answered as not carried out
    std::function<void(TProgMan&)> Action;
    const char* Message;
    // Counts the failing macro too, so a failure at index 0 gives 1 and one at index 1 gives 2.
    int Sent;
};

void PrintTo(const FailedMacroCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProgManFailedMacroTest : public ProgManTest, public ::testing::WithParamInterface<FailedMacroCase> {};

// The index goes to one of the two switches and the other keeps its -1, so a case fails either at
// the handing over or at the answer. Both ways have to end in the same message.
TEST_P(ProgManFailedMacroTest, RaisesItsOwnMessageAndSendsNoMore) {
    (GetParam().Answered ? Log.RefuseAnswer : Log.RefuseMacro) = GetParam().RefuseMacro;
    auto pm = Make();
    EXPECT_EQ(ErrorOf([&] { GetParam().Action(*pm); }), GetParam().Message);
    EXPECT_EQ(Log.Macros.size(), GetParam().Sent);
}

// CreateGroup with showing would send two macros. A failure of the first must stop it there with
// the message about creating; a failure of the second gets the message about showing, although the
// group was already created.
INSTANTIATE_TEST_SUITE_P(
    Operations, ProgManFailedMacroTest,
    ::testing::Values(
        FailedMacroCase{"CreateGroupBeforeShowing", 0, false,
                        [](TProgMan& P) { P.CreateGroup("Startup", true); }, "Could not create group Startup",
                        1},
        FailedMacroCase{"ShowGroup", 1, false, [](TProgMan& P) { P.CreateGroup("Startup", true); },
                        "Could not show group Startup", 2},
        FailedMacroCase{"AddItem", 0, false, [](TProgMan& P) { P.AddItem(kPath, "Memlets"); },
                        "Could not add item Memlets", 1},
        // Program Manager refuses a group folder or an entry that is a link, and names that
        // would not show as they are; its answer says so.
        FailedMacroCase{"CreateGroupAnsweredNo", 0, true, [](TProgMan& P) { P.CreateGroup("Startup", true); },
                        "Could not create group Startup", 1},
        FailedMacroCase{"ShowGroupAnsweredNo", 1, true, [](TProgMan& P) { P.CreateGroup("Startup", true); },
                        "Could not show group Startup", 2},
        FailedMacroCase{"AddItemAnsweredNo", 0, true, [](TProgMan& P) { P.AddItem(kPath, "Memlets"); },
                        "Could not add item Memlets", 1}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---- finding the server program ---------------------------------------------------------------------------

class ProgManFindServerProgramTest : public ::testing::Test {
protected:
    // Name may hold several levels; missing parents are made, and a folder already there is no
    // error.
    QString Dir(const QString& Name) {
        const QString path = Root.filePath(Name);
        QDir().mkpath(path);
        return path;
    }
    QString File(const QString& Dir, const QString& Name, bool Executable = true) {
        const QString path = QDir(Dir).filePath(Name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n");
        f.close();
        // Replaces the whole set of permissions, so the file without ExeOwner cannot be run by its
        // owner, whatever rights it was created with.
        QFile::setPermissions(path, Executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                               : QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // Takes the whole tree with it when the fixture goes, so each test starts with an empty
    // folder.
    QTemporaryDir Root;
};

TEST_F(ProgManFindServerProgramTest, MatchesTheNameWithoutRegardToCase) {
    const QString bin = Dir("bin");
    const QString found = File(bin, "progman");
    // Begins with the name looked for and must not be taken: the whole file name has to match.
    File(bin, "progmanager");
    EXPECT_EQ(FindServerProgram("PROGMAN", {bin}), found);
    EXPECT_EQ(FindServerProgram("progman", {bin}), found);
    EXPECT_EQ(FindServerProgram("ProgMan", {bin}), found);
}

TEST_F(ProgManFindServerProgramTest, PrefersTheExactNameInOneFolder) {
    const QString bin = Dir("bin");
    // Matches apart from its case, and was made first. It must still lose to the exact name, so
    // taking the first match in the folder is not enough. The test needs a file system that tells
    // the two names apart.
    File(bin, "Progman");
    const QString exact = File(bin, "progman");
    EXPECT_EQ(FindServerProgram("progman", {bin}), exact);
}

TEST_F(ProgManFindServerProgramTest, EarlierFolderWins) {
    const QString first = Dir("first"), second = Dir("second");
    // Spelled exactly as asked for, yet in the later folder. The order of the folders counts for
    // more than the exact case, so the small-letter file in the first one wins.
    File(second, "PROGMAN");
    const QString found = File(first, "progman");
    EXPECT_EQ(FindServerProgram("PROGMAN", {first, second}), found);
}

TEST_F(ProgManFindServerProgramTest, SkipsWhatCannotBeRun) {
    const QString first = Dir("first"), second = Dir("second"), third = Dir("third");
    File(first, "progman", false);
    // A folder with the right name. Folders carry execute permission as well, so looking at that
    // permission alone would let it through.
    Dir("second/progman");
    const QString found = File(third, "progman");
    EXPECT_EQ(FindServerProgram("PROGMAN", {first, second, third}), found);
    // Without the third folder nothing usable is left, and the result is an empty string instead
    // of one of the skipped entries.
    EXPECT_EQ(FindServerProgram("PROGMAN", {first, second}), QString());
}

TEST_F(ProgManFindServerProgramTest, NothingForNoFoldersOrANameThatIsAPath) {
    const QString bin = Dir("bin");
    File(bin, "progman");
    Dir("bin/sub");
    File(Dir("bin/sub"), "progman");
    EXPECT_EQ(FindServerProgram("PROGMAN", {}), QString());
    // This path and the next one lead to files that exist and can be run. They are turned down for
    // the slash in the name, not because nothing is there.
    EXPECT_EQ(FindServerProgram("sub/progman", {bin}), QString());
    EXPECT_EQ(FindServerProgram("../bin/progman", {bin}), QString());
    EXPECT_EQ(FindServerProgram("", {bin}), QString());
}

// Installed (the package, `cmake --install`) the installer lies in bin/ and progman in the helpers' folder;
// in a build both lie side by side. Either way the installer's own progman comes before one on the search
// path, which may be another program of that name.
TEST_F(ProgManFindServerProgramTest, FindsTheProgmanOfItsOwnInstallationBeforeThePath) {
    // The values also index the folders array below, so both have to keep the same order.
    enum TPlace { Beside, Helpers, OnPath };
    struct TCase {
        const char* Name;
        std::vector<TPlace> Progmans;
        // No value means that nothing may be found, which is compared as an empty string.
        std::optional<TPlace> Found;
    };
    const TCase cases[] = {
        {"installed", {Helpers, OnPath}, Helpers},
        {"a build", {Beside, Helpers, OnPath}, Beside},
        {"only on the path", {OnPath}, OnPath},
        {"nowhere", {}, std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir root;
        const QString bin = root.filePath("usr/bin");
        // The constant is a path relative to the program's folder; cleanPath resolves steps such
        // as .. so that the result can be compared as text.
        const QString folders[] = {bin, QDir::cleanPath(bin + "/" + kHelperDirFromProgramDir),
                                   root.filePath("elsewhere/bin")};
        for (const QString& folder : folders)
            QDir().mkpath(folder);
        // Stops before a file is written if the constant should lead out of the temporary folder.
        ASSERT_TRUE(folders[Helpers].startsWith(root.path() + "/")) << folders[Helpers].toStdString();
        for (TPlace p : c.Progmans)
            File(folders[p], "progman");
        // A relative or empty entry of the search path is taken from the current folder: never looked in.
        QDir().mkpath(root.filePath("relative/bin"));
        File(root.filePath("relative/bin"), "progman");
        // Bait for the empty entry of the search path, which would stand for the current folder,
        // set to root below.
        File(root.path(), "progman");
        // The current folder belongs to the whole process. It is put back before the result is
        // checked and before root is deleted, so later cases and tests do not run in a folder that
        // is gone.
        const QString before = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(root.path()));
        // The search path has three entries: relative/bin, an empty one between the two colons,
        // and an absolute folder. Only the last may be used. The installer's folder is passed
        // separately and leads to the first two places.
        const QString found =
            FindServerProgram("PROGMAN", ServerProgramDirsFor(bin, "relative/bin::" + folders[OnPath]));
        QDir::setCurrent(before);
        EXPECT_EQ(found.toStdString(),
                  c.Found ? QDir(folders[*c.Found]).filePath("progman").toStdString() : std::string());
    }
}

// ---- bus names --------------------------------------------------------------------------------------------

TEST(ProgManDdeBusName, EscapesWhatABusNameCannotHold) {
    // What does not fit becomes an underscore and two hex digits: the dot in my.dde service turns
    // into _2e and the blank into _20. A part of a D-Bus name may not begin with a digit or be
    // empty, so 3D gets an underscore in front and an empty name becomes a single one.
    EXPECT_EQ(DdeBusName("PROGMAN"), "org.memlets.Dde.PROGMAN");
    EXPECT_EQ(DdeBusName("my.dde service"), "org.memlets.Dde.my_2edde_20service");
    EXPECT_EQ(DdeBusName("3D"), "org.memlets.Dde._3D");
    EXPECT_EQ(DdeBusName(""), "org.memlets.Dde._");
    // Two services must not end up under one bus name, so a dot may not simply turn into a plain
    // underscore.
    EXPECT_NE(DdeBusName("a.b"), DdeBusName("a_b"));
}
