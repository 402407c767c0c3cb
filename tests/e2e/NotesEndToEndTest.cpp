// SPDX-License-Identifier: GPL-3.0-or-later
// The real Memlets program under a virtual display and a private session bus: it loads the store beside
// itself, and writes it back when it is closed through the bus or ended by the session.
#include "DesktopTools.h"
#include "ReadOnlyMount.h"
#include "WindowBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace {
// The running program's lock beside the store, named for the computer and the store's path.
QStringList LocksIn(const QString& Folder) {
    return QDir(Folder).entryList({"Memlets.dat.*.lock"}, QDir::Files);
}

const QByteArray kRecA = "00230017019801150115011MS Sans Serif                   08000000000000000016777215";
const QByteArray kRecB = "03000040020000140120101Arial                           10100000000002550000065535";

// Whether one of the program's windows is a tool tip on the screen.
bool ToolTipShown() {
    for (const TWindow& w : Windows("^Memlets$", "--class"))
        if (RunTool("xprop", {"-id", w.Id, "_NET_WM_WINDOW_TYPE"}).contains("TOOLTIP")) return true;
    return false;
}

class NotesEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(qEnvironmentVariableIsSet("DISPLAY")) << "run under a virtual display";
        ASSERT_TRUE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) << "run under a session bus";
        // The program keeps its store beside itself: it runs from a folder of its own.
        Program = Dir.filePath(QStringLiteral("Memlets"));
        ASSERT_NO_FATAL_FAILURE(CopyMemlets(QStringLiteral(MEMLETS_BIN_DIR "/Memlets"), Program));
        Store = Dir.filePath(QStringLiteral("Memlets.dat"));
    }
    void TearDown() override {
        SniTray.Stop();
        for (QProcess* p : {&Process, &Tray, &WindowManager}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->kill();
            p->waitForFinished(5000);
        }
    }

    // An XEmbed tray at the bottom right of the screen. A cold first start of the tray can be slow on a busy
    // machine; a tray that ends at start is given one more try, and what it said is reported.
    void StartTray() {
        QByteArray said;
        for (int attempt = 0; attempt < 2; ++attempt) {
            Tray.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "request",
                                  "--height", "32", "--SetDockType", "true"});
            ASSERT_TRUE(Tray.waitForStarted(5000));
            // An empty tray may have no visible panel yet: wait for its window to exist.
            const bool up = WaitFor(
                [this] {
                    // The process ends are noticed only while waiting on it: there is no event loop here.
                    return Tray.state() != QProcess::Running || Tray.waitForFinished(0) ||
                           !RunTool("xdotool", {"search", "--class", "^trayer$"}).isEmpty();
                },
                30000);
            if (Tray.state() == QProcess::Running) {
                ASSERT_TRUE(up) << "no tray appeared";
                return;
            }
            said += Tray.readAllStandardError();
        }
        FAIL() << "the tray ended with " << Tray.exitCode() << ": " << said.toStdString();
    }

    // The program's icon docked in the tray: a small window of the program's class that is not the stand-in
    // (which carries the tip as its title), found in the same place twice while the tray lays out its icons.
    std::optional<TWindow> DockedIcon() {
        auto find = [](int TimeoutMs) {
            return WaitForWindow(
                "^Memlets$",
                [](const TWindow& w) {
                    return SmallIcon(w.Geometry.size()) &&
                           RunTool("xdotool", {"getwindowname", w.Id}) != QLatin1String("Memlets V1.2");
                },
                TimeoutMs, "--class");
        };
        std::optional<TWindow> icon;
        WaitFor(
            [&] {
                const auto before = find(15000);
                QThread::msleep(400);
                icon = find(0);
                return before && icon && before->Geometry == icon->Geometry;
            },
            20000);
        return icon;
    }

    // The program started on a store of one note of Text, its note shown, its icon docked in the tray and its
    // start done.
    void StartWithANoteInTheTray(const QByteArray& Text) {
        ASSERT_NO_FATAL_FAILURE(StartTray());
        WriteStore("\b" + kRecA + "\r\n" + Text + "\r\n");
        Launch();
        ASSERT_TRUE(WaitForWindow(
            "^memlet$", [](QSize) { return true; }, 10000, "--role"));
        ASSERT_TRUE(DockedIcon());
        RoundTrip();
    }

    void CloseProgram() {
        EXPECT_TRUE(CloseWindow(QStringLiteral("TfrmMain"), QStringLiteral("Memlets"), 20000));
        ASSERT_TRUE(Process.waitForFinished(10000));
    }

    void WriteStore(const QByteArray& Bytes) { WriteFile(Store, Bytes); }
    QByteArray ReadStore() const { return ReadFile(Store); }
    void Launch() { LaunchMemlets(Process, Program); }

    // A call that Memlets answers from its event loop: once it has answered, it has done whatever it had to
    // do before (start-up among it).
    static void RoundTrip() {
        const QDBusMessage call = QDBusMessage::createMethodCall(
            WindowBusName(QStringLiteral("TfrmMain"), QStringLiteral("Memlets")),
            QLatin1String(kWindowBusPath), QStringLiteral("org.freedesktop.DBus.Introspectable"),
            QStringLiteral("Introspect"));
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }

    // A window manager, for what only one does: stacking, focus.
    void StartWindowManager() {
        WindowManager.start("openbox", {"--sm-disable"});
        ASSERT_TRUE(WindowManager.waitForStarted(5000));
        ASSERT_TRUE(WaitFor(
            [] {
                return !RunTool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("not found");
            },
            10000));
    }
    QTemporaryDir Dir;
    QString Program;
    QString Store;
    QProcess Process;
    QProcess Tray;
    TStatusNotifierTray SniTray;
    QProcess WindowManager;
};
} // namespace

TEST_F(NotesEndToEnd, CloseThroughTheSessionBusSavesBeforeItAnswers) {
    // A store with LF line ends, as another program may write it: the save writes CR LF.
    WriteStore("\b" + kRecA + "\nShopping\nmilk, bread\n\b" + kRecB + "\nFolded\n");
    Launch();

    EXPECT_TRUE(CloseWindow(QStringLiteral("TfrmMain"), QStringLiteral("Memlets"), 20000));
    // The answer comes once the store is written.
    EXPECT_EQ(ReadStore(), "\b" + kRecA + "\r\nShopping\r\nmilk, bread\r\n\b" + kRecB + "\r\nFolded\r\n");
    ASSERT_TRUE(Process.waitForFinished(10000));
    EXPECT_EQ(Process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Process.exitCode(), 0);
    EXPECT_FALSE(FindWindow(QStringLiteral("TfrmMain"), QStringLiteral("Memlets")));
}

// A note of one unbroken line of a megabyte (a pasted dump, say): the program is on the bus, draws it and
// answers a Close within moments, as with any other store, and writes the note back as it was.
TEST_F(NotesEndToEnd, ANoteOfOneHugeLineCostsTheStartLittle) {
    const QByteArray store = "\b" + kRecA + "\r\n" + QByteArray(1 << 20, 'x') + "\r\n";
    WriteStore(store);
    Launch();
    ASSERT_TRUE(WaitForWindow(
        "^memlet$", [](QSize) { return true; }, 20000, "--role"))
        << "the note never showed";
    EXPECT_TRUE(CloseWindow(QStringLiteral("TfrmMain"), QStringLiteral("Memlets"), 20000));
    ASSERT_TRUE(Process.waitForFinished(10000));
    EXPECT_TRUE(ReadStore() == store) << "the store did not come back byte for byte";
}

// Logout's signal saves and ends, whether it comes once the program serves or the moment it has taken the
// store, in the middle of its start.
TEST_F(NotesEndToEnd, SigtermSavesAndEnds) {
    for (const bool midStart : {false, true}) {
        SCOPED_TRACE(midStart ? "the moment the store is taken" : "once serving");
        WriteStore("\b" + kRecA + "\rOne\rTwo\r");
        if (midStart) {
            Process.setProgram(Program);
            Process.setProcessChannelMode(QProcess::ForwardedChannels);
            Process.start();
            ASSERT_TRUE(Process.waitForStarted(5000));
            QElapsedTimer waited;
            waited.start();
            while (LocksIn(Dir.path()).isEmpty() && waited.elapsed() < 20000)
                QThread::usleep(500);
            ASSERT_FALSE(LocksIn(Dir.path()).isEmpty()) << "the store was never taken";
        } else {
            Launch();
        }
        ::kill(static_cast<pid_t>(Process.processId()), SIGTERM);
        ASSERT_TRUE(Process.waitForFinished(10000));
        EXPECT_EQ(Process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Process.exitCode(), 0);
        EXPECT_EQ(ReadStore(), "\b" + kRecA + "\r\nOne\r\nTwo\r\n");
        EXPECT_EQ(LocksIn(Dir.path()), QStringList());
    }
}

// Starts a server that prints where it can be reached as its first line, and gives that line; empty when it
// does not start or say.
QByteArray StartAndReadAddress(QProcess& Server, const QString& Program, const QStringList& Arguments) {
    Server.start(Program, Arguments);
    if (!Server.waitForStarted(5000)) return {};
    WaitFor(
        [&Server] {
            Server.waitForReadyRead(100);
            return Server.canReadLine();
        },
        15000);
    return Server.readLine().trimmed();
}

// A display of the test's own, with openbox on it, that a test may end; DISPLAY names it while it lives.
class TOwnDisplay {
public:
    TOwnDisplay() : FOld(qgetenv("DISPLAY")) {
        const QByteArray number = StartAndReadAddress(
            FServer, "Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (number.isEmpty()) return;
        qputenv("DISPLAY", ":" + number);
        FWindowManager.start("openbox", {"--sm-disable"});
        FOk = FWindowManager.waitForStarted(5000) &&
              WaitFor(
                  [] {
                      return !RunTool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("not found");
                  },
                  10000);
    }
    ~TOwnDisplay() {
        End();
        qputenv("DISPLAY", FOld);
    }
    TOwnDisplay(const TOwnDisplay&) = delete;
    TOwnDisplay& operator=(const TOwnDisplay&) = delete;
    bool Ok() const { return FOk; }
    // The X server ends, and with it every program's connection.
    void End() {
        for (QProcess* p : {&FServer, &FWindowManager}) {
            p->kill();
            p->waitForFinished(5000);
        }
    }

private:
    QByteArray FOld;
    QProcess FServer;
    QProcess FWindowManager;
    bool FOk = false;
};

// A session bus of the test's own, that a test may end; a program started with Env() uses it.
class TOwnBus {
public:
    TOwnBus()
        : FAddress(QString::fromUtf8(
              StartAndReadAddress(FDaemon, "dbus-daemon", {"--session", "--nofork", "--print-address=1"}))) {}
    ~TOwnBus() { End(); }
    TOwnBus(const TOwnBus&) = delete;
    TOwnBus& operator=(const TOwnBus&) = delete;
    bool Ok() const { return !FAddress.isEmpty(); }
    QProcessEnvironment Env() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", FAddress);
        return env;
    }
    void End() {
        FDaemon.kill();
        FDaemon.waitForFinished(5000);
    }

private:
    QProcess FDaemon;
    QString FAddress;
};

// What is typed is safe two seconds later, however the program then ends: killed, hung up, interrupted, its
// display or its session bus gone. Where it can still act, it saves on its way out; killed, the journal keeps
// the typing, and the next start takes it into the store.
TEST_F(NotesEndToEnd, TypingIsKeptTwoSecondsAfterItWasTypedHoweverTheProgramEnds) {
    enum TGone { Nothing, Display, Bus };
    const struct {
        const char* Name;
        int Signal;
        TGone Gone;
        bool Saves;
    } ends[] = {
        {"killed", SIGKILL, Nothing, false},
        {"hung up", SIGHUP, Nothing, true},
        {"interrupted", SIGINT, Nothing, true},
        {"display gone", 0, Display, true},
        {"bus gone", 0, Bus, true},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.Name);
        WriteStore("\b" + kRecA + "\r\nfirst\r\n");
        const QByteArray typed = QByteArray("typed, ") + end.Name;
        {
            TOwnDisplay display;
            ASSERT_TRUE(display.Ok());
            TOwnBus bus;
            if (end.Gone == Bus) {
                ASSERT_TRUE(bus.Ok());
                Process.setProcessEnvironment(bus.Env());
                Process.setProgram(Program);
                Process.start();
                ASSERT_TRUE(Process.waitForStarted(5000));
            } else {
                Process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
                Launch();
            }
            const auto note = WaitForWindow(
                "^memlet$", [](QSize) { return true; }, 10000, "--role");
            ASSERT_TRUE(note);
            Click(note->Geometry.topLeft() + QPoint(100, 60), 1);
            RunTool("xdotool", {"type", "--delay", "20", QString::fromLatin1(typed)});
            QThread::msleep(2000);
            // The store's own save comes ten seconds after the change: not yet.
            ASSERT_FALSE(ReadStore().contains(typed));
            if (end.Signal) ::kill(static_cast<pid_t>(Process.processId()), end.Signal);
            if (end.Gone == Display) display.End();
            if (end.Gone == Bus) bus.End();
            ASSERT_TRUE(Process.waitForFinished(10000));
        }
        Process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        if (end.Saves) {
            EXPECT_TRUE(ReadStore().contains(typed)) << "not saved on the way out";
        }
        Launch();
        RoundTrip();
        CloseProgram();
        EXPECT_TRUE(ReadStore().contains(typed)) << ReadStore().toStdString();
        EXPECT_TRUE(ReadStore().startsWith("\b" + kRecA + "\r\n"));
        EXPECT_EQ(QDir(Dir.path()).entryList({"*.journal*"}), QStringList()) << "the journal was not retired";
        EXPECT_EQ(LocksIn(Dir.path()), QStringList());
    }
}

// Whatever box is open, the bus Close and the signals that end a session save the notes and end the program;
// a close whose save fails is answered at once, and the program goes on.
TEST_F(NotesEndToEnd, UnderAnOpenBoxTheBusAndTheSignalsStillEndTheProgram) {
    const struct {
        const char* Name;
        int Signal; // 0: the bus Close
    } ends[] = {{"bus Close", 0}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.Name);
        // The start says that not all of the store could be read, and waits for the user.
        WriteStore("stray text\r\n\b" + kRecA + "\r\nnote\r\n");
        Launch();
        ASSERT_TRUE(WaitForWindow(
            "^Memlets$", [](QSize) { return true; }, 10000))
            << "no box";
        if (end.Signal) {
            ::kill(static_cast<pid_t>(Process.processId()), end.Signal);
        } else {
            QElapsedTimer answered;
            answered.start();
            EXPECT_TRUE(CloseWindow(QStringLiteral("TfrmMain"), QStringLiteral("Memlets"), 20000));
            EXPECT_LT(answered.elapsed(), 5000);
        }
        ASSERT_TRUE(Process.waitForFinished(10000));
        EXPECT_EQ(Process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ReadStore(), "\b" + kRecA + "\r\nnote\r\n");
        EXPECT_EQ(ReadFile(Store + ".bak"), "stray text\r\n\b" + kRecA + "\r\nnote\r\n");
        EXPECT_EQ(LocksIn(Dir.path()), QStringList());
        QFile::remove(Store + ".bak");
    }

    // A save that fails: each close is answered false at once, under the box that shows why.
    WriteStore("\b" + kRecA + "\r\nnote\r\n");
    Launch();
    {
        const TReadOnlyMount readOnly(Dir.path().toStdString());
        if (!readOnly.Ok()) GTEST_SKIP() << "cannot mount here";
        for (int attempt = 0; attempt < 2; ++attempt) {
            QElapsedTimer answered;
            answered.start();
            EXPECT_FALSE(CloseWindow(QStringLiteral("TfrmMain"), QStringLiteral("Memlets"), 20000));
            EXPECT_LT(answered.elapsed(), 5000);
            EXPECT_EQ(Process.state(), QProcess::Running);
        }
        EXPECT_TRUE(WaitForWindow(
            "^Memlets$", [](QSize) { return true; }, 10000))
            << "the failure was not shown";
    }
    CloseProgram();
    EXPECT_EQ(ReadStore(), "\b" + kRecA + "\r\nnote\r\n");
}

// With no display to show on, Memlets says so in one line and ends with 1: no core dump, nothing written.
// A store in a folder the user names, by the command line or the environment: the notes and the settings live
// there, a second start on it hands over, and nothing is written beside the program.
TEST_F(NotesEndToEnd, AStoreInAFolderOfTheUsersChoice) {
    const struct {
        const char* Name;
        bool ByOption;
    } cases[] = {{"--store", true}, {"MEMLETS_STORE", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir sync;
        // A folder not made yet, named relative to the current folder.
        const QString folder = sync.filePath("notes/from elsewhere");
        const QString store = folder + "/Memlets.dat";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!c.ByOption) env.insert("MEMLETS_STORE", "notes/from elsewhere");
        const QStringList arguments =
            c.ByOption ? QStringList{"--store", "notes/from elsewhere"} : QStringList{};
        auto start = [&](QProcess& P) {
            P.setProcessEnvironment(env);
            P.setWorkingDirectory(sync.path());
            P.setProcessChannelMode(QProcess::ForwardedChannels);
            P.start(Program, arguments);
            ASSERT_TRUE(P.waitForStarted(5000));
        };
        start(Process);
        ASSERT_TRUE(
            WaitFor([] { return FindWindow(QStringLiteral("TfrmMain"), QStringLiteral("Memlets")); }, 20000));
        QProcess second;
        start(second);
        ASSERT_TRUE(second.waitForFinished(20000));
        EXPECT_EQ(second.exitCode(), 0) << "the second start did not hand over";
        RoundTrip();
        CloseProgram();
        EXPECT_TRUE(ReadFile(store).startsWith("\b")) << "no store in the folder named";
        EXPECT_EQ(ReadFile(store).count('\b'), 1) << "the second start's New is not there";
        EXPECT_FALSE(QFile::exists(Store));
        EXPECT_EQ(LocksIn(QFileInfo(store).path()), QStringList());
    }

    // An option Memlets does not know: one line, status 2, nothing started.
    QProcess p;
    p.start(Program, {"--no-such-option"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 2);
    const QByteArray said = p.readAllStandardError();
    EXPECT_TRUE(said.contains("Memlets: Unknown option 'no-such-option'.\n")) << said.toStdString();
    EXPECT_FALSE(QFile::exists(Store));
}

TEST_F(NotesEndToEnd, WithNoDisplayItSaysSoInOneLineAndEnds) {
    QTemporaryDir runtime;
    // Said before the program has its application object, in the user's language all the same.
    ASSERT_TRUE(QDir().mkpath(Dir.filePath("translations")));
    ASSERT_TRUE(QFile::copy(MEMLETS_BIN_DIR "/translations/memlets_de.qm",
                            Dir.filePath("translations/memlets_de.qm")));
    const struct {
        const char* Name;
        const char* Display;
        const char* Lang;
        const char* Says;
    } cases[] = {
        {"no display named", nullptr, "C", "no display to show the windows on: DISPLAY is not set"},
        {"an X display nobody serves", ":64999", "C", "no X server answers at DISPLAY=:64999"},
        {"in German", ":64999", "de_DE.UTF-8", "kein X-Server antwortet unter DISPLAY=:64999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "LC_ALL",
                                 "LC_MESSAGES", "LANGUAGE"})
            env.remove(name);
        if (c.Display) env.insert("DISPLAY", c.Display);
        env.insert("LANG", c.Lang);
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(Program, {});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        const QByteArray said = p.readAllStandardError();
        EXPECT_TRUE(said.startsWith("Memlets: ") && said.count('\n') == 1 && said.endsWith(".\n"))
            << said.toStdString();
        EXPECT_TRUE(said.contains(c.Says)) << said.toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
        EXPECT_FALSE(QFile::exists(Store));
    }
}

TEST_F(NotesEndToEnd, StartsWithoutAStoreAndWritesNoneUntilClosed) {
    Launch();
    RoundTrip();
    EXPECT_FALSE(QFile::exists(Store));
    EXPECT_TRUE(CloseWindow(QStringLiteral("TfrmMain"), QStringLiteral("Memlets"), 20000));
    ASSERT_TRUE(Process.waitForFinished(10000));
    EXPECT_EQ(ReadStore(), QByteArray());
    EXPECT_TRUE(QFile::exists(Store));
}

TEST_F(NotesEndToEnd, TrayIconDoubleClickMakesANoteAndRightClickOpensTheMenu) {
    ASSERT_NO_FATAL_FAILURE(StartTray());
    Launch();
    // The docked icon carries the program's class, not a title.
    const std::optional<TWindow> icon = DockedIcon();
    ASSERT_TRUE(icon) << "the icon never docked in the tray";

    // Resting on the icon shows its tip.
    const QPoint c = icon->Geometry.center();
    int step = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            if (step++ % 20 == 0)
                RunTool("xdotool", {"mousemove", QString::number(c.x()), QString::number(c.y() - 1),
                                    "mousemove", QString::number(c.x()), QString::number(c.y())});
            return ToolTipShown();
        },
        10000))
        << "no tip over the icon";
    Shot("tray-tip");

    Click(icon->Geometry.center(), 1, 2);
    const auto note = WaitForWindow(
        "^memlet$", [](QSize) { return true; }, 10000, "--role");
    ASSERT_TRUE(note) << "a double click made no note";
    EXPECT_EQ(note->Geometry, QRect(23, 17, 198, 115));

    // The new note did not take the focus; its button hints show all the same.
    const QPoint hide = note->Geometry.topLeft() + QPoint(156, 7);
    EXPECT_TRUE(WaitFor(
        [&] {
            RunTool("xdotool", {"mousemove", QString::number(hide.x()), QString::number(hide.y() + 1),
                                "mousemove", QString::number(hide.x()), QString::number(hide.y())});
            QThread::msleep(1200);
            return ToolTipShown();
        },
        10000))
        << "no hint over the note's button";
    Shot("note-button-hint");

    Click(icon->Geometry.center(), 3);
    const auto menu = WaitForWindow(
        "^Memlets$", [](QSize s) { return s.width() > 100 && s.height() > 100 && s != QSize(198, 115); },
        10000, "--class");
    ASSERT_TRUE(menu) << "a right click opened no menu";
    Shot("tray-menu");
    RunTool("xdotool", {"key", "Escape"});

    CloseProgram();
    EXPECT_EQ(ReadStore(), "\b" + kRecA + "\r\n\r\n");
}

TEST_F(NotesEndToEnd, WithoutATrayAStandInServesUntilATrayAppearsAndAgainOnceItGoes) {
    Launch();
    const auto standIn = WaitForWindow("^Memlets V1\\.2$", SmallIcon, 15000);
    ASSERT_TRUE(standIn) << "no stand-in for the missing tray";
    Shot("tray-stand-in");

    Click(standIn->Geometry.center(), 1, 2);
    const auto note = WaitForWindow(
        "^memlet$", [](QSize) { return true; }, 10000, "--role");
    ASSERT_TRUE(note) << "a double click on the stand-in made no note";
    EXPECT_EQ(note->Geometry.topLeft(), QPoint(23, 17));

    ASSERT_NO_FATAL_FAILURE(StartTray());
    EXPECT_TRUE(WaitFor([] { return Windows("^Memlets V1\\.2$").isEmpty(); }, 10000))
        << "the stand-in stayed";
    EXPECT_TRUE(DockedIcon()) << "the icon did not move into the tray";

    Tray.kill();
    Tray.waitForFinished(5000);
    EXPECT_TRUE(WaitForWindow("^Memlets V1\\.2$", SmallIcon, 10000)) << "no stand-in once the tray went";
    CloseProgram();
}

TEST_F(NotesEndToEnd, TypedTextIsSavedWithinTenSecondsAndIdleWritesNothing) {
    WriteStore("\b" + kRecA + "\r\nfirst\r\n");
    Launch();
    const auto note = WaitForWindow(
        "^memlet$", [](QSize) { return true; }, 10000, "--role");
    ASSERT_TRUE(note);
    const QPoint inText = note->Geometry.topLeft() + QPoint(100, 60);
    Click(inText, 1);
    RunTool("xdotool", {"type", "--delay", "20", "typed here"});
    QElapsedTimer sinceTyping;
    sinceTyping.start();
    ASSERT_TRUE(WaitFor([&] { return ReadStore().contains("typed here"); }, 15000))
        << "the text never reached the store";
    EXPECT_LE(sinceTyping.elapsed(), 10500);

    const QByteArray saved = ReadStore();
    const QDateTime written = QFileInfo(Store).lastModified();
    QThread::msleep(10500);
    EXPECT_EQ(ReadStore(), saved);
    EXPECT_EQ(QFileInfo(Store).lastModified(), written) << "an idle program wrote the store again";
    CloseProgram();
}

// How often the main thread of process Pid has been woken (its context switches).
long WakeUps(qint64 Pid) {
    QFile status(QString("/proc/%1/task/%1/status").arg(Pid));
    long n = 0;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.contains("ctxt_switches:")) n += line.split(':').value(1).trimmed().toLong();
    return n;
}

// An idle program sleeps: with its notes shown and its icon in the tray, nothing wakes it while nothing
// happens and no change waits to be saved.
TEST_F(NotesEndToEnd, AnIdleProgramIsNotWoken) {
    ASSERT_NO_FATAL_FAILURE(StartWithANoteInTheTray("idle"));
    QThread::msleep(1000);
    const long before = WakeUps(Process.processId());
    QThread::msleep(6000);
    EXPECT_LE(WakeUps(Process.processId()) - before, 1) << "woken while idle";
    CloseProgram();
}

// What a start shows (a note, the icon in the tray and on the window) loads no library that it does not draw
// with: no image-format plugin for the icon's PNGs (three plugins and the JPEG library once), no network
// library for the socket.
TEST_F(NotesEndToEnd, AStartLoadsOnlyWhatItDrawsWith) {
    ASSERT_NO_FATAL_FAILURE(StartWithANoteInTheTray("lean"));
    QFile maps(QString("/proc/%1/maps").arg(Process.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char* library : {"/imageformats/", "libjpeg", "libQt6Network"})
        EXPECT_FALSE(mapped.contains(library)) << library << " is loaded";
    CloseProgram();
}

// Desktops whose tray speaks StatusNotifierItem show the item's exported menu themselves: the tray menu must
// be there, and its commands must work through it.
TEST_F(NotesEndToEnd, StatusNotifierTrayShowsTheTrayMenu) {
    if (!SniTray.Start()) GTEST_SKIP() << "no StatusNotifierItem watcher and host installed";
    Launch();
    const QString item = TStatusNotifierTray::Item();
    ASSERT_FALSE(item.isEmpty()) << "the icon never registered with the tray";

    // The item's menu, as the tray reads it: the tray menu's commands must be in it, reachable by their ids.
    QString layout;
    ASSERT_TRUE(
        WaitFor([&] { return (layout = TStatusNotifierTray::MenuLayout(item)).contains("\"Exit\""); }, 10000))
        << layout.toStdString();
    for (const char* caption : {"New", "All hidden", "All visible", "Exit"})
        EXPECT_TRUE(layout.contains(QString("\"%1\"").arg(caption))) << caption;

    // Clicking "New" in the tray's menu makes a note.
    const int newId = TStatusNotifierTray::MenuId(layout, "New");
    ASSERT_GE(newId, 0) << layout.toStdString();
    TStatusNotifierTray::Click(item, newId);
    EXPECT_TRUE(WaitForWindow(
        "^memlet$", [](QSize) { return true; }, 10000, "--role"))
        << "New from the tray's menu made no note";

    CloseProgram();
}

// The program speaks the language of the system locale as LANG names it, with no LC_ALL, LC_MESSAGES or
// LANGUAGE over it, also where that locale is not generated on the system: the tray menu and a note's submenu
// in German under de_DE.UTF-8, in the program's own texts under C. It finds its translation beside itself (a
// build) or in the data folders (a copy MemletsSetup installed, where only the package brought translations).
TEST_F(NotesEndToEnd, SpeaksTheLanguageOfTheSystemLocale) {
    if (!SniTray.Start()) GTEST_SKIP() << "no StatusNotifierItem watcher and host installed";
    const QStringList german = {"Neu",     "Alle ausblenden", "Alle einblenden",      "Zuletzt geschlossen",
                                "Beenden", "Sichtbar",        "Immer im Vordergrund", "Minimiert",
                                "Drucken", "Schließen"};
    const QStringList english = {"New",     "All hidden",    "All visible", "Recently closed", "Exit",
                                 "Visible", "Always on top", "Minimized",   "Print",           "Close"};
    const QString beside = Dir.filePath("translations");
    const QString data = Dir.filePath("share");
    const struct {
        const char* Name;
        const char* Lang;
        QString Folder;
        const QStringList& Captions;
        const QStringList& NotCaptions;
    } cases[] = {
        {"German, translated beside the program", "de_DE.UTF-8", beside, german, english},
        {"German, translated in the data folders", "de_DE.UTF-8", data + "/memlets/translations", german,
         english},
        {"C", "C", beside, english, german},
    };
    QString previous;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(beside).removeRecursively();
        QDir(data).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(c.Folder));
        ASSERT_TRUE(QFile::copy(MEMLETS_BIN_DIR "/translations/memlets_de.qm", c.Folder + "/memlets_de.qm"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            env.remove(name);
        env.insert("LANG", c.Lang);
        // The data folders are the test's alone: a package installed on this computer does not answer.
        env.insert("XDG_DATA_DIRS", data);
        Process.setProcessEnvironment(env);
        WriteStore("\b" + kRecA + "\r\nshopping\r\n");
        Launch();
        QString item;
        ASSERT_TRUE(WaitFor(
            [&] { return !(item = TStatusNotifierTray::Item()).isEmpty() && item != previous; }, 20000))
            << "the icon never registered with the tray";
        previous = item;
        QString layout;
        // The note's submenu, under the note's first line.
        EXPECT_TRUE(
            WaitFor([&] { return (layout = TStatusNotifierTray::MenuLayout(item)).contains("\"shopping\""); },
                    10000));
        for (const QString& caption : c.Captions)
            EXPECT_TRUE(layout.contains('"' + caption + '"')) << caption.toStdString() << "\n"
                                                              << layout.toStdString();
        for (const QString& caption : c.NotCaptions)
            EXPECT_FALSE(layout.contains('"' + caption + '"')) << caption.toStdString();
        CloseProgram();
    }
}

// An error box (here: printing with no printer) opens above an always-on-top note that covers the middle of
// the screen; behind it, the modal box would leave the program looking hung.
TEST_F(NotesEndToEnd, AnErrorBoxOpensAboveAnAlwaysOnTopNote) {
    if (!SniTray.Start()) GTEST_SKIP() << "no StatusNotifierItem watcher and host installed";
    ASSERT_NO_FATAL_FAILURE(StartWindowManager());
    const QByteArray big =
        "01000100080005000500011DejaVu Sans                     12000000000000000008454143";
    WriteStore("\b" + big + "\r\ncovers the middle\r\n");
    Launch();
    const auto note = WaitForWindow(
        "^memlet$", [](QSize) { return true; }, 10000, "--role");
    ASSERT_TRUE(note);
    const QString item = TStatusNotifierTray::Item();
    QString layout;
    ASSERT_TRUE(WaitFor(
        [&] { return (layout = TStatusNotifierTray::MenuLayout(item)).contains("\"Print\""); }, 10000));

    TStatusNotifierTray::Click(item, TStatusNotifierTray::MenuId(layout, "Print"));
    const auto box = WaitForWindow(
        "^Memlets$", [](QSize s) { return s.width() > 100 && s.height() > 50; }, 10000);
    ASSERT_TRUE(box) << "no error box";
    Shot("error-box-above-note");
    const QStringList stack = Stacking();
    EXPECT_GT(stack.indexOf(box->Id), stack.indexOf(note->Id)) << stack.join(' ').toStdString();

    RunTool("xdotool", {"key", "--window", box->Id, "Return"});
    CloseProgram();
}

// On a StatusNotifierItem desktop the tray menu works while a note's dialog is open; "Close" on that note
// from the tray must not delete the note under its running dialog.
TEST_F(NotesEndToEnd, ClosingANoteFromTheTrayWhileItsFontDialogIsOpen) {
    if (!SniTray.Start()) GTEST_SKIP() << "no StatusNotifierItem watcher and host installed";
    ASSERT_NO_FATAL_FAILURE(StartWindowManager());
    QFile ini(Dir.filePath("Memlets.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Memlets]\r\nNoCloseQuery=Ja\r\n");
    ini.close();
    // Two record lines in a row: the first note is empty.
    WriteStore("\b" + kRecA + "\r\n\b" + kRecB + "\r\nkept\r\n");
    Launch();
    const auto note = WaitForWindow(
        "^memlet$", [](QSize s) { return s == QSize(198, 115); }, 10000, "--role");
    ASSERT_TRUE(note);
    const QString item = TStatusNotifierTray::Item();
    QString layout;
    ASSERT_TRUE(WaitFor(
        [&] { return (layout = TStatusNotifierTray::MenuLayout(item)).contains("\"Close\""); }, 10000));

    // The empty note's context menu: Open..., Properties (the rest is disabled), then Font... in Properties.
    // Keys go only to a menu that is shown, or they would land in a note; a menu that led nowhere is closed
    // and opened again.
    const QString pid = QString::number(Process.processId());
    auto shown = [&pid] { return Windows(pid, "--pid").size(); };
    const auto notesOnly = shown();
    auto menusOpen = [&](qsizetype Menus) {
        return WaitFor([&] { return shown() == notesOnly + Menus; }, 5000);
    };
    bool open = false;
    for (int attempt = 0; attempt < 3 && !open; ++attempt) {
        RunTool("xdotool", {"key", "Escape", "key", "Escape"});
        if (!menusOpen(0)) continue;
        // The empty note takes the focus first: keys that come before its menu does land in it, not in the
        // folded note, shown last, whose text must stay as it is.
        Click(note->Geometry.topLeft() + QPoint(100, 60), 1);
        Click(note->Geometry.topLeft() + QPoint(100, 60), 3);
        if (!menusOpen(1)) continue;
        QThread::msleep(200);
        RunTool("xdotool", {"key", "Down", "key", "Down", "key", "Right"});
        if (!menusOpen(2)) continue;
        QThread::msleep(200);
        RunTool("xdotool", {"key", "Down", "key", "Return"});
        open = WaitForWindow(
                   "^Font$", [](QSize) { return true; }, 5000)
                   .has_value();
    }
    ASSERT_TRUE(open) << "no font dialog";
    Shot("font-dialog-open");

    // The newest note's submenu stands at the top of the tray menu: the empty note, stored first, has the
    // second "Close".
    const int closeId = TStatusNotifierTray::MenuId(layout.section("\"Close\"", 1), "Close");
    ASSERT_GE(closeId, 0) << layout.toStdString();
    TStatusNotifierTray::Click(item, closeId);
    EXPECT_TRUE(WaitFor([] { return Windows("^Font$").isEmpty(); }, 10000)) << "the dialog stayed";
    EXPECT_TRUE(WaitFor([] { return Windows("^memlet$", "--role").size() == 1; }, 10000))
        << "the note stayed";
    EXPECT_EQ(Process.state(), QProcess::Running);

    CloseProgram();
    EXPECT_EQ(ReadStore(), "\b" + kRecB + "\r\nkept\r\n");
}

TEST_F(NotesEndToEnd, ANoteOffTheScreenComesBackOntoIt) {
    // From a larger desktop: the note lies beyond the virtual screen's 1024 x 768.
    WriteStore("\b30002000" + kRecA.mid(8) + "\r\nfar away\r\n");
    Launch();
    const auto note = WaitForWindow(
        "^memlet$", [](QSize s) { return s == QSize(198, 115); }, 15000, "--role");
    ASSERT_TRUE(note) << "no note appeared";
    EXPECT_EQ(note->Geometry, QRect(826, 653, 198, 115));
    ::kill(static_cast<pid_t>(Process.processId()), SIGTERM);
    ASSERT_TRUE(Process.waitForFinished(10000));
    EXPECT_EQ(ReadStore(), "\b08260653" + kRecA.mid(8) + "\r\nfar away\r\n");
}

// What the screen shows in Area.
QImage ScreenPixels(const QTemporaryDir& Dir, QRect Area) {
    const QString file = Dir.filePath(QStringLiteral("screen.png"));
    RunTool("import", {"-window", "root", file});
    return QImage(file).copy(Area);
}

// An idle note keeps no copy of its pixels: covered by another window and uncovered, it draws itself again,
// the same as before.
TEST_F(NotesEndToEnd, ACoveredNoteShowsTheSameOnceUncovered) {
    WriteStore("\b" + kRecA + "\r\nfirst line\r\nsecond line\r\n\b" + kRecB + "\r\nanother note\r\n");
    Launch();
    const auto note = WaitForWindow(
        "^memlet$", [](QSize s) { return s == QSize(198, 115); }, 15000, "--role");
    ASSERT_TRUE(note) << "no note appeared";
    RoundTrip();
    QThread::msleep(300);
    const QImage before = ScreenPixels(Dir, note->Geometry);

    QProcess cover;
    cover.start("xmessage", {"-geometry", "500x400+0+0", "covering the notes"});
    ASSERT_TRUE(WaitFor([&] { return ScreenPixels(Dir, note->Geometry) != before; }, 10000))
        << "the cover never showed";
    cover.kill();
    cover.waitForFinished(5000);
    EXPECT_TRUE(WaitFor([&] { return ScreenPixels(Dir, note->Geometry) == before; }, 5000))
        << "the note was not drawn again as it was";
    CloseProgram();
}

TEST_F(NotesEndToEnd, InstalledWhereItCannotWriteItKeepsItsFilesInTheXdgFolders) {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    Process.setProcessEnvironment(env);
    const TReadOnlyMount readOnly(Dir.path().toStdString());
    if (!readOnly.Ok()) GTEST_SKIP() << "no right to mount here";

    // The folders are made at the first start; the store is written at exit.
    Launch();
    RoundTrip();
    EXPECT_TRUE(QFileInfo(home.filePath("config/memlets")).isDir());
    CloseProgram();
    EXPECT_TRUE(QFile::exists(home.filePath("data/memlets/Memlets.dat")));
    EXPECT_FALSE(QFile::exists(Store));

    // The next start reads the notes from there.
    Store = home.filePath("data/memlets/Memlets.dat");
    WriteStore("\b" + kRecA + "\nkept at home\n");
    Launch();
    ASSERT_TRUE(WaitForWindow(
        "^memlet$", [](QSize) { return true; }, 15000, "--role"))
        << "the note was not read";
    CloseProgram();
    EXPECT_EQ(ReadStore(), "\b" + kRecA + "\r\nkept at home\r\n");
}

// Starts the program in Folder with Env and waits for it to end; its exit code, or -1 when it went on
// running.
int RunToEnd(const QString& Program, const QProcessEnvironment& Env, int TimeoutMs = 20000) {
    QProcess second;
    second.setProcessEnvironment(Env);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(Program, {});
    if (!second.waitForFinished(TimeoutMs)) {
        second.kill();
        second.waitForFinished(5000);
        return -1;
    }
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

TEST_F(NotesEndToEnd, ASecondStartOnTheSameStoreAsksTheRunningOneForANewNote) {
    for (const bool bus : {true, false}) {
        SCOPED_TRACE(bus ? "with a session bus" : "without a session bus");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without a bus, the lock beside the store still decides.
        if (!bus) env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + Dir.filePath("no-bus"));
        WriteStore("\b" + kRecB + "\r\nalready here\r\n");
        Process.setProcessEnvironment(env);
        Process.setProgram(Program);
        Process.setProcessChannelMode(QProcess::ForwardedChannels);
        Process.start();
        ASSERT_TRUE(Process.waitForStarted(5000));
        ASSERT_TRUE(WaitForWindow(
            "^memlet$", [](QSize) { return true; }, 15000, "--role"))
            << "the first start shows no note";

        EXPECT_EQ(RunToEnd(Program, env), 0);
        EXPECT_TRUE(WaitFor([] { return Windows("^memlet$", "--role").size() == 2; }, 10000))
            << "no new note was made";
        EXPECT_EQ(Process.state(), QProcess::Running);

        ::kill(static_cast<pid_t>(Process.processId()), SIGTERM);
        ASSERT_TRUE(Process.waitForFinished(10000));
        EXPECT_EQ(ReadStore(), "\b" + kRecB + "\r\nalready here\r\n\b" + kRecA + "\r\n\r\n");
        EXPECT_EQ(LocksIn(Dir.path()), QStringList());
    }
}

TEST_F(NotesEndToEnd, ALockLeftByAKilledProgramIsTakenOver) {
    WriteStore("\b" + kRecA + "\r\nsurvivor\r\n");
    Launch();
    ::kill(static_cast<pid_t>(Process.processId()), SIGKILL);
    ASSERT_TRUE(Process.waitForFinished(10000));
    ASSERT_EQ(LocksIn(Dir.path()).size(), 1);
    // A kill during a save leaves the half-written new store beside the old one; files of other names stay.
    const QStringList leftovers = {"Memlets.dat.k1ll3d0k.tmp", "Memlets.INI.0123abcd.tmp"};
    const QStringList others = {"Memlets.dat.mine.tmp", "Memlets.dat.k1ll3d0k.tmp.txt",
                                "Other.dat.k1ll3d0k.tmp"};
    for (const QString& name : leftovers + others) {
        QFile f(Dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\b" + kRecA + "\r\nhalf");
    }

    Launch();
    RoundTrip();
    EXPECT_EQ(Process.state(), QProcess::Running);
    CloseProgram();
    EXPECT_EQ(ReadStore(), "\b" + kRecA + "\r\nsurvivor\r\n");
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFile::exists(Dir.filePath(name))) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(QFile::exists(Dir.filePath(name))) << name.toStdString();
}

TEST_F(NotesEndToEnd, CopiesInOtherFoldersRunSideBySide) {
    QTemporaryDir other;
    const QString otherProgram = other.filePath("Memlets");
    ASSERT_TRUE(QFile::copy(Program, otherProgram));
    QFile::setPermissions(otherProgram, QFile::permissions(Program));
    Launch();
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(otherProgram, {});
    ASSERT_TRUE(second.waitForStarted(5000));
    EXPECT_FALSE(second.waitForFinished(3000)) << "the copy in another folder ended";

    ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(other.filePath("Memlets.dat")));
    CloseProgram();
    EXPECT_TRUE(QFile::exists(Store));
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
