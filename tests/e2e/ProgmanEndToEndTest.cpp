// SPDX-License-Identifier: GPL-3.0-or-later
// The installer's Program Manager link against the real progman, and the DDE conversation against a server
// in this process, on a private session bus. progman is started by the conversation from beside this program
// and inherits the XDG folders set here.
#include "DdeClient.h"
#include "WaitFor.h"
#include "uPm.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

namespace {
// A file that is missing or can't be opened reads as empty, so a check polling for an entry just
// sees a mismatch until progman has written it.
QByteArray ReadAll(const QString& FileName) {
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString ProgmanName() { return DdeBusName(QStringLiteral("PROGMAN")); }

// Gives the unique bus name of the connection holding Name, or an empty string when nobody holds
// it. Two equal results at different times mean that the same connection still serves, as a
// restarted server would get a new unique name.
QString OwnerOf(const QString& Name) {
    const QDBusReply<QString> reply = QDBusConnection::sessionBus().interface()->serviceOwner(Name);
    return reply.isValid() ? reply.value() : QString();
}

// Returns 0 when the name has no owner. Check for that before signalling, because kill with pid 0
// goes to the caller's whole process group.
uint PidOf(const QString& Name) {
    const QDBusReply<uint> reply = QDBusConnection::sessionBus().interface()->servicePid(Name);
    return reply.isValid() ? reply.value() : 0;
}

// The XDG folders every progman of this run writes into.
class TXdgEnvironment : public ::testing::Environment {
public:
    // Runs once, before the first test, so the variables are set when a progman is started and
    // inherits them. The folders are shared by all tests of the run, so what one test leaves there
    // is visible to the next.
    void SetUp() override {
        FDir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(FDir->isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FDir->filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(FDir->filePath("data")));
    }
    void TearDown() override { FDir.reset(); }

private:
    std::unique_ptr<QTemporaryDir> FDir;
};
// GoogleTest takes ownership of the object, so nothing here deletes it. Registering it from a
// static initialiser puts it in place before the tests are run.
const auto* const kXdgEnvironment = ::testing::AddGlobalTestEnvironment(new TXdgEnvironment);

// A conversation that finds no program to start.
class TNoProgramConv : public TDdeClientConv {
protected:
    QStringList ServerProgramDirs() const override { return {}; }
};

// Returns the message of the EProgManError that Action throws, or an empty string if it returns
// normally, so comparing with a non-empty message also proves that it threw. Other exceptions pass
// through to the test.
std::string ErrorOf(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const EProgManError& E) {
        return E.Message();
    }
    return {};
}
} // namespace

// Gives each test a bus without a progman and a config folder without an autostart entry, and
// restores both afterwards. Tests change the environment before they open a link, because progman
// takes its settings from what it inherits at its start.
class ProgmanEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) << "run under a session bus";
        ASSERT_EQ(QDir(QCoreApplication::applicationDirPath()).canonicalPath(),
                  QDir(QStringLiteral(MEMLETS_BIN_DIR)).canonicalPath())
            << "progman is found beside this program";
        // A progman already on the bus would have been started with other settings, and the test
        // would talk to that one. The fatal assertion keeps the test body from running.
        ASSERT_TRUE(OwnerOf(ProgmanName()).isEmpty()) << "a progman was left running";
        // A progman that this run fails to stop still ends by itself.
        qputenv("MEMLETS_PROGMAN_IDLE_MS", "30000");
        Autostart = qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart";
        RemoveAutostart();
    }
    void TearDown() override {
        // progman has to be gone before the folder is removed, or it could still write an entry
        // for the next test to find.
        StopProgman();
        RemoveAutostart();
    }
    // A link in its place goes, not what it leads to.
    void RemoveAutostart() const {
        // QFile::remove unlinks a file or a symbolic link itself but fails on a real folder, and
        // then the recursive removal takes over. With nothing there, both steps do no harm.
        if (!QFile::remove(Autostart)) QDir(Autostart).removeRecursively();
    }

    static void StopProgman() {
        const uint pid = PidOf(ProgmanName());
        if (pid == 0) return;
        ::kill(static_cast<pid_t>(pid), SIGTERM);
        // Waits for the bus name to be free, which is what the next SetUp checks. The expectation
        // is not fatal, so TearDown still goes on to clear the folder.
        EXPECT_TRUE(WaitFor([] { return OwnerOf(ProgmanName()).isEmpty(); }, 5000)) << "progman did not end";
    }

    QString Autostart;
};

TEST_F(ProgmanEndToEnd, InstallerPutsItsProgramIntoTheAutostartFolder) {
    // The space in the path makes the test cover the quoting of Exec: the entry must hold the
    // whole path between double quotes.
    const QString program = qEnvironmentVariable("XDG_DATA_HOME") + "/My Programs/memlets/Memlets";
    {
        // Constructing TProgMan opens the link and so starts progman. The block ends the link
        // before the entry is looked for, so the entry must appear without the installer staying
        // connected.
        TProgMan pm;
        const uint pid = PidOf(ProgmanName());
        ASSERT_NE(pid, 0u);
        // /proc/<pid>/exe leads to the running executable. Resolving both sides proves that the
        // name belongs to the progman of this build and not to another one on the machine.
        EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath(),
                  QFileInfo(QStringLiteral(MEMLETS_BIN_DIR "/progman")).canonicalFilePath());
        pm.CreateGroup("Startup", true);
        pm.AddItem(program, "Memlets");
    }
    const QString entry = Autostart + "/Memlets.desktop";
    const QByteArray expected = "[Desktop Entry]\nType=Application\nName=Memlets\nExec=\"" +
                                QFile::encodeName(program) + "\"\nX-GNOME-Autostart-enabled=true\n";
    // The whole content is compared on each poll, so a file that is absent or half written just
    // means another try until the 5 seconds are over.
    EXPECT_TRUE(WaitFor([&] { return ReadAll(entry) == expected; }, 5000)) << ReadAll(entry).constData();
}

TEST_F(ProgmanEndToEnd, NoServerAndNoneToStart) {
    TDdeClientConv conv;
    EXPECT_FALSE(conv.SetLink("NOSUCHPROGMAN", "NOSUCHPROGMAN"));
    // The failed SetLink left no conversation open, so the macro is refused.
    EXPECT_FALSE(conv.ExecuteMacro("[CreateGroup(Startup)]", false));

    EXPECT_EQ(ErrorOf([] { TProgMan pm(nullptr, std::make_unique<TNoProgramConv>()); }),
              "Failed to establish DDE Link");
    // The failed attempts must not have started progman as a side effect.
    EXPECT_TRUE(OwnerOf(ProgmanName()).isEmpty());
}

// The two ways progman goes away during a link: Killed sends it SIGTERM through StopProgman,
// IdledOut leaves it alone until its idle time has passed.
enum class TServerEnd { Killed, IdledOut };

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// enum. Without it a failure would show the parameter as a bare value.
void PrintTo(TServerEnd End, std::ostream* Out) {
    *Out << (End == TServerEnd::Killed ? "Killed" : "IdledOut");
}

class ProgmanServerEndsTest : public ProgmanEndToEnd, public ::testing::WithParamInterface<TServerEnd> {};

TEST_P(ProgmanServerEndsTest, NextMacroFailsWithItsOwnMessage) {
    // Must come before TProgMan is constructed, as progman inherits the value when it is started.
    // It replaces the 30000 from SetUp, which would outlast the 10-second wait below.
    if (GetParam() == TServerEnd::IdledOut) qputenv("MEMLETS_PROGMAN_IDLE_MS", "1500");
    TProgMan pm;
    // This call has to succeed first, so that the failures below come from the server's end and
    // not from a link that never worked.
    pm.CreateGroup("Startup", false);
    if (GetParam() == TServerEnd::Killed) StopProgman();
    ASSERT_TRUE(WaitFor([] { return OwnerOf(ProgmanName()).isEmpty(); }, 10000)) << "progman still runs";
    // Each failing call reports its own action and name. The second call shows that the link stays
    // dead after the first failure rather than starting a new progman.
    EXPECT_EQ(ErrorOf([&] { pm.AddItem("/opt/m", "Memlets"); }), "Could not add item Memlets");
    EXPECT_EQ(ErrorOf([&] { pm.CreateGroup("Startup", true); }), "Could not create group Startup");
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgmanServerEndsTest,
                         ::testing::Values(TServerEnd::Killed, TServerEnd::IdledOut), [](const auto& Info) {
                             return Info.param == TServerEnd::Killed ? "Killed" : "IdledOut";
                         });

TEST_F(ProgmanEndToEnd, EveryCallPutsOffTheIdleEnd) {
    qputenv("MEMLETS_PROGMAN_IDLE_MS", "1500");
    TProgMan pm;
    const QString server = OwnerOf(ProgmanName());
    QElapsedTimer t;
    t.start();
    // Calls come about every 300 ms for 4 seconds, more than twice the idle time of 1500 ms. If
    // they did not restart the idle clock, progman would end in the middle of the loop and a later
    // CreateGroup would throw.
    while (t.elapsed() < 4000) {
        ASSERT_NO_THROW(pm.CreateGroup("Startup", false));
        QThread::msleep(300);
    }
    // The same unique name as at the start rules out a progman that ended and was replaced in
    // between.
    EXPECT_EQ(OwnerOf(ProgmanName()), server);
    // With the calls over, the idle end must come after all. The 10-second limit lies well below
    // the default of 30 seconds, so passing also shows that the shorter time was in force.
    EXPECT_TRUE(WaitFor([] { return OwnerOf(ProgmanName()).isEmpty(); }, 10000));
}

TEST_F(ProgmanEndToEnd, SecondProgmanEndsAtOnce) {
    TDdeClientConv conv;
    ASSERT_TRUE(conv.SetLink("PROGMAN", "PROGMAN"));
    const QString server = OwnerOf(ProgmanName());
    QProcess second;
    // The bus name is already held by the progman that the conversation started, so this one can't
    // get it and must exit with an error, leaving the first in charge.
    second.start(QStringLiteral(MEMLETS_BIN_DIR "/progman"), {"PROGMAN"});
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_NE(second.exitCode(), 0);
    EXPECT_EQ(OwnerOf(ProgmanName()), server);
    EXPECT_TRUE(conv.ExecuteMacro("[CreateGroup(Startup)]", false));
}

TEST_F(ProgmanEndToEnd, SigtermEndsItAsItEndsWhenIdle) {
    // Started directly and not through a conversation, so that QProcess can report how it ended.
    QProcess progman;
    progman.start(QStringLiteral(MEMLETS_BIN_DIR "/progman"), {"PROGMAN"});
    ASSERT_TRUE(progman.waitForStarted(5000));
    // The signal goes the moment the name is taken, as an installer that found it may send it.
    QElapsedTimer t;
    t.start();
    // Polls without a pause, so that the signal arrives as early as possible after the name
    // appears, when start-up may still be going on.
    while (OwnerOf(ProgmanName()).isEmpty())
        ASSERT_LT(t.elapsed(), 5000) << "progman took no name";
    ::kill(static_cast<pid_t>(progman.processId()), SIGTERM);
    ASSERT_TRUE(progman.waitForFinished(5000));
    // A process that dies of an unhandled SIGTERM is reported as CrashExit, so NormalExit with
    // code 0 shows that progman caught the signal and shut down in order.
    EXPECT_EQ(progman.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(progman.exitCode(), 0);
}

// One Execute call and the answer expected to it. Name becomes part of the test's name, so it must
// be unique and made of letters and digits.
struct AnswerCase {
    const char* Name;
    const char* Topic;
    const char* Macro;
    bool Done;
};

void PrintTo(const AnswerCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProgmanAnswerTest : public ProgmanEndToEnd, public ::testing::WithParamInterface<AnswerCase> {};

// The installer does not wait for the answer, but the answer tells whether the macros were carried out.
TEST_P(ProgmanAnswerTest, AnswersWhetherItCarriedOutTheMacros) {
    TDdeClientConv conv;
    // The link is there to have progman started. The call itself is built by hand below, so that
    // its boolean answer can be read.
    ASSERT_TRUE(conv.SetLink("PROGMAN", "PROGMAN"));
    QDBusMessage call = QDBusMessage::createMethodCall(ProgmanName(), kDdePath, kDdeInterface, "Execute");
    call << QString::fromUtf8(GetParam().Topic) << QByteArray(GetParam().Macro);
    // A timeout or a D-Bus error gives an invalid reply, which the next assertion catches, so it
    // can't pass for an answer of false.
    const QDBusReply<bool> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    ASSERT_TRUE(reply.isValid()) << reply.error().message().toStdString();
    EXPECT_EQ(reply.value(), GetParam().Done);
}

// One bad macro makes the whole answer false, even after a good one: in UnknownMacro the
// CreateGroup is valid and Reload is not. U+202E reverses the display order of the text after it,
// so a name holding it can look like a different one.
INSTANTIATE_TEST_SUITE_P(
    Macros, ProgmanAnswerTest,
    ::testing::Values(AnswerCase{"Done", "PROGMAN", "[CreateGroup(Startup)][AddItem(/opt/m, \"M\")]", true},
                      AnswerCase{"TopicWithoutRegardToCase", "Progman", "[CreateGroup(Startup)]", true},
                      AnswerCase{"OtherTopic", "SYSTEM", "[CreateGroup(Startup)]", false},
                      AnswerCase{"UnknownMacro", "PROGMAN", "[CreateGroup(Startup)][Reload()]", false},
                      AnswerCase{"GroupOutsideTheFolders", "PROGMAN", "[CreateGroup(../x)]", false},
                      AnswerCase{"ItemNameWithRightToLeftOverride", "PROGMAN",
                                 "[CreateGroup(Startup)][AddItem(/opt/m, \"a\u202Eb\")]", false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct RefusalCase {
    const char* Name;
    bool LinkedAutostart; // the autostart folder is a link to a folder outside the XDG folders
    const char* Item;     // UTF-8
    const char* Error;
};

void PrintTo(const RefusalCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ProgmanRefusalTest : public ProgmanEndToEnd, public ::testing::WithParamInterface<RefusalCase> {};

// What progman refuses reaches the installer as the failure of the macro it refused, and nothing is written.
TEST_P(ProgmanRefusalTest, ReachesTheInstaller) {
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // The config folder may not exist yet, and a link can't be created in a missing folder.
    QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME"));
    if (GetParam().LinkedAutostart) {
        ASSERT_TRUE(QFile::link(outside.path(), Autostart));
    }
    // The first macro to fail decides the message. With the linked folder CreateGroup throws and
    // AddItem is not reached; with the odd item name CreateGroup passes and AddItem throws.
    const std::string error = ErrorOf([] {
        TProgMan pm;
        pm.CreateGroup("Startup", false);
        pm.AddItem("/opt/m", QString::fromUtf8(GetParam().Item));
    });
    EXPECT_EQ(error, GetParam().Error);
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
    // In the linked case Autostart leads to the outside folder, which was checked just above.
    // QDir::isEmpty is also true for a folder that doesn't exist.
    if (!GetParam().LinkedAutostart) {
        EXPECT_TRUE(QDir(Autostart).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Refusals, ProgmanRefusalTest,
                         ::testing::Values(RefusalCase{"AutostartFolderIsALink", true, "Memlets",
                                                       "Could not create group Startup"},
                                           RefusalCase{"ItemNameWithRightToLeftOverride", false,
                                                       "report\u202Etxt.sh",
                                                       "Could not add item report\u202Etxt.sh"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ProgmanEndToEnd, EachClientHasACurrentGroupOfItsOwn) {
    TDdeClientConv conv;
    ASSERT_TRUE(conv.SetLink("PROGMAN", "PROGMAN"));
    // Sends one macro over the given connection and waits for the answer. No valid reply and an
    // answer of false both come back as false.
    auto execute = [](QDBusConnection Bus, const char* Macro) {
        QDBusMessage call = QDBusMessage::createMethodCall(ProgmanName(), kDdePath, kDdeInterface, "Execute");
        call << QStringLiteral("PROGMAN") << QByteArray(Macro);
        const QDBusReply<bool> reply = Bus.call(call, QDBus::Block, 5000);
        return reply.isValid() && reply.value();
    };
    // A separate connection to the same bus gets a unique name of its own, so to progman it is a
    // different client although it lives in this process.
    QDBusConnection other =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "memlets-other-client");
    EXPECT_TRUE(execute(QDBusConnection::sessionBus(), "[CreateGroup(Startup)]"));
    // The first client has just chosen a group, but this one has none and is refused. The next
    // call then shows that the first client's group was not disturbed.
    EXPECT_FALSE(execute(other, "[AddItem(/opt/other, \"Other\")]"));
    EXPECT_TRUE(execute(QDBusConnection::sessionBus(), "[AddItem(/opt/mine, \"Mine\")]"));
    // No polling is needed here: the call above returned after progman had answered that the macro
    // was carried out.
    EXPECT_TRUE(QFileInfo::exists(Autostart + "/Mine.desktop"));
    EXPECT_FALSE(QFileInfo::exists(Autostart + "/Other.desktop"));
    QDBusConnection::disconnectFromBus("memlets-other-client");
}

// ---- the conversation against a server in this process ----------------------------------------------------

class TFakeServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.memlets.Dde")
public:
    // An Execute call as it arrived. ReplyRequired is the message's own flag that tells whether
    // the sender asked for an answer.
    struct TCall {
        QString Topic;
        QByteArray Macro;
        bool ReplyRequired;
    };

    // Messages from one connection to another arrive in the order they were sent: once this server has
    // answered a call from the client's connection, whatever the client sent it before has arrived too.
    void RoundTrip() {
        // Addressed to the unique name, so it reaches this server even after it has released its
        // service name. QtDBus answers Introspect itself, so the call does not show up in Calls.
        const QDBusMessage call = QDBusMessage::createMethodCall(
            Bus.baseService(), kDdePath, QStringLiteral("org.freedesktop.DBus.Introspectable"),
            QStringLiteral("Introspect"));
        // The server lives in the calling thread, so the wait must keep the event loop running;
        // with plain Block the call would wait for an answer that this thread could not give.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::BlockWithGui, 10000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        QCoreApplication::processEvents();
    }

    explicit TFakeServer(const QString& Connection)
        : Bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, Connection)) {
        // ExportAllSlots is what makes Execute callable over the bus.
        Bus.registerObject(kDdePath, this, QDBusConnection::ExportAllSlots);
    }
    // Connections are kept by name, and connectToBus returns an existing one. Without this the
    // next test's server, which uses the same name, would be handed the old connection.
    ~TFakeServer() override { QDBusConnection::disconnectFromBus(Bus.name()); }
    bool Own(const QString& Service) { return Bus.registerService(DdeBusName(Service)); }
    bool Release(const QString& Service) { return Bus.unregisterService(DdeBusName(Service)); }
    // Answers the held calls with true, in the order they came. Clearing the list keeps a second
    // Answer from replying to the same calls twice.
    void Answer() {
        for (const QDBusMessage& m : Held)
            Bus.send(m.createReply(true));
        Held.clear();
    }

    QList<TCall> Calls;
    // While set, calls are recorded but stay unanswered until Answer is called.
    bool Hold = false;
    QList<QDBusMessage> Held;
    QDBusConnection Bus;

public slots:
    // Records the call before looking at Hold, so a held call counts in Calls as well. message()
    // is valid here because QtDBus is delivering a call.
    bool Execute(const QString& Topic, const QByteArray& Macro) {
        Calls.push_back({Topic, Macro, message().isReplyRequired()});
        if (Hold) {
            // Tells QtDBus not to send the return value as the reply, so the true below goes
            // nowhere for a held call and Answer sends the reply later.
            setDelayedReply(true);
            Held << message();
        }
        return true;
    }
};

class ProgmanDdeConversationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) << "run under a session bus";
        ASSERT_TRUE(Server.Own("FAKEDDE"));
    }

    // Built anew for each test, so Calls starts empty and Hold starts off.
    TFakeServer Server{"memlets-fake-server"};
};

TEST_F(ProgmanDdeConversationTest, MacrosArriveInOrderWithTheTopicAndTheBytesAsSent) {
    TDdeClientConv conv;
    ASSERT_TRUE(conv.SetLink("FAKEDDE", "Topic One"));
    QList<QByteArray> sent;
    for (int i = 0; i < 50; ++i)
        sent << "[Macro(" + QByteArray::number(i) + ")]";
    // Text beyond ASCII, then raw bytes with a zero among them. The explicit length of 4 is
    // needed, as the text would otherwise end at the zero after 2 bytes. Macros must therefore
    // travel as bytes and not as text.
    sent << "Zettelk\xC3\xA4sten" << QByteArray("\xE4\x80\x00x", 4);
    for (const QByteArray& m : sent)
        ASSERT_TRUE(conv.ExecuteMacro(m, false));
    // Waiting for at least the number sent ends the wait even if a macro arrives twice; the exact
    // comparison after it catches that and guards the indexing below.
    ASSERT_TRUE(WaitFor([&] { return Server.Calls.size() >= sent.size(); }, 5000));
    ASSERT_EQ(Server.Calls.size(), sent.size());
    for (int i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(Server.Calls[i].Topic, "Topic One");
        EXPECT_EQ(Server.Calls[i].Macro, sent[i]) << i;
        EXPECT_FALSE(Server.Calls[i].ReplyRequired) << i;
    }
}

TEST_F(ProgmanDdeConversationTest, MacroSentWithWaitHoldsTheNextUntilAnswered) {
    Server.Hold = true;
    TDdeClientConv conv;
    ASSERT_TRUE(conv.SetLink("FAKEDDE", "T"));
    // Returns true once the macro is sent: the server is holding its answer, so success can't mean
    // that the macro was carried out.
    ASSERT_TRUE(conv.ExecuteMacro("[First()]", true));
    ASSERT_TRUE(WaitFor([&] { return Server.Held.size() == 1; }, 5000));
    // While the first answer is outstanding, a macro is refused at once, whether or not it asks to
    // wait itself. It is not queued either, as the count of 2 calls below shows.
    EXPECT_FALSE(conv.ExecuteMacro("[Second()]", false));
    EXPECT_FALSE(conv.ExecuteMacro("[Second()]", true));
    Server.Answer();
    // The answer reaches the conversation some time after it is sent, so the macro is retried
    // until accepted. Polling stops at the first success, so [Third()] goes out once.
    EXPECT_TRUE(WaitFor([&] { return conv.ExecuteMacro("[Third()]", false); }, 5000));
    ASSERT_TRUE(WaitFor([&] { return Server.Calls.size() == 2; }, 5000));
    EXPECT_EQ(Server.Calls[0].Macro, "[First()]");
    EXPECT_TRUE(Server.Calls[0].ReplyRequired);
    EXPECT_EQ(Server.Calls[1].Macro, "[Third()]");
}

TEST_F(ProgmanDdeConversationTest, ServerThatLostTheNameHasEndedTheConversation) {
    TDdeClientConv conv;
    ASSERT_TRUE(conv.SetLink("FAKEDDE", "T"));
    // Gives up the name but keeps the connection and the object, so the server could still be
    // reached by its unique name. The conversation must end all the same.
    ASSERT_TRUE(Server.Release("FAKEDDE"));
    EXPECT_FALSE(conv.ExecuteMacro("[Gone()]", false));

    // Nor does a server that took the name since get the rest of the conversation.
    TFakeServer successor("memlets-fake-successor");
    ASSERT_TRUE(successor.Own("FAKEDDE"));
    EXPECT_FALSE(conv.ExecuteMacro("[Gone()]", false));
    // A fresh link is what binds the conversation to the new owner of the name.
    ASSERT_TRUE(conv.SetLink("FAKEDDE", "T"));
    EXPECT_TRUE(conv.ExecuteMacro("[New()]", false));
    ASSERT_TRUE(WaitFor([&] { return !successor.Calls.isEmpty(); }, 5000));
    // Lets anything wrongly sent to the old server arrive before its list is checked; without it
    // an empty list might just mean too early.
    Server.RoundTrip();
    EXPECT_TRUE(Server.Calls.isEmpty());
    EXPECT_EQ(successor.Calls.size(), 1);
}

TEST_F(ProgmanDdeConversationTest, NothingGoesOutWithoutAnOpenConversation) {
    TDdeClientConv conv;
    EXPECT_FALSE(conv.ExecuteMacro("[Before()]", false));
    ASSERT_TRUE(conv.SetLink("FAKEDDE", "T"));
    // Closing keeps the object usable: the same conv is linked again below.
    conv.CloseLink();
    EXPECT_FALSE(conv.ExecuteMacro("[Closed()]", false));
    ASSERT_TRUE(conv.SetLink("FAKEDDE", "T"));
    // A new link closes the old one, even when it fails.
    EXPECT_FALSE(conv.SetLink("NOSUCHPROGMAN", "T"));
    EXPECT_FALSE(conv.ExecuteMacro("[Relinked()]", false));
    // All three refused macros would have arrived by the time this returns, so the empty list
    // proves that none was sent.
    Server.RoundTrip();
    EXPECT_TRUE(Server.Calls.isEmpty());
}

#include "ProgmanEndToEndTest.moc"
