// SPDX-License-Identifier: GPL-3.0-or-later
// Two computers sharing their notes through a sync tool, as users set it up: two real Syncthing instances
// (e2e/syncthing-pair) keep two folders in step, and a Memlets runs on each folder, on one virtual display
// and one session bus. The user types into the notes on both sides; each side shows what the other typed, and
// no text typed on either side is lost. The notes are read where the user sees them: the tray menu's
// captions.
#include "DesktopTools.h"
#include "SyncthingPair.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {
const QString Program = QStringLiteral(MEMLETS_BIN_DIR "/Memlets");
// A change is saved ten seconds after it is typed; the sync tool and the merge take a few seconds more.
constexpr int ArrivesMs = 40000;

const QByteArray kRecOne =
    "01000100019801150115011DejaVu Sans                     10000000000000000008454143";
const QByteArray kRecTwo =
    "04000100019801150115011DejaVu Sans                     10000000000000000008454143";
const QPoint PlaceOne(100, 100);
const QPoint PlaceTwo(400, 100);

class SyncedStoreEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Pair.Ok()) << "run under e2e/syncthing-pair";
        if (!Tray.Start()) GTEST_SKIP() << "no StatusNotifierItem tray installed";
        // Two computers, two screens: the other side's notes on a display of their own, where they cover
        // nothing of this side's.
        Display[0] = qEnvironmentVariable("DISPLAY");
        OtherServer.start("Xvfb",
                          {"-displayfd", "1", "-screen", "0", "1024x768x24", "-r", "-nolisten", "tcp"});
        ASSERT_TRUE(OtherServer.waitForStarted(5000));
        ASSERT_TRUE(WaitFor(
            [&] {
                OtherServer.waitForReadyRead(100);
                return OtherServer.canReadLine();
            },
            15000));
        Display[1] = ":" + QString::fromUtf8(OtherServer.readLine().trimmed());
    }
    void TearDown() override {
        for (QProcess* p : {&Side[0], &Side[1], &OtherServer})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }

    void Launch(TSide S) {
        QProcess& p = Of(S);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", DisplayOf(S));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(Program, {"--store", Pair.Folder(S)});
        ASSERT_TRUE(p.waitForStarted(5000));
    }
    QProcess& Of(TSide S) { return Side[S == TSide::A ? 0 : 1]; }
    QString DisplayOf(TSide S) const { return Display[S == TSide::A ? 0 : 1]; }
    // xdotool on the side's display.
    QString Xdo(TSide S, const QStringList& Args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", DisplayOf(S));
        p.setProcessEnvironment(env);
        p.start("xdotool", Args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // The bus name of the side's tray item: the registered item whose connection is the side's process.
    QString ItemOf(TSide S) {
        const QString out = TStatusNotifierTray::WatcherProperty("RegisteredStatusNotifierItems");
        for (const QString& line : out.split('\n')) {
            const QString t = line.trimmed();
            if (!t.startsWith("string \"")) continue;
            const QString item = t.mid(8).section('"', 0, 0).section('/', 0, 0);
            const QString pid =
                RunTool("dbus-send",
                        {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + item});
            if (pid.section("uint32 ", 1).trimmed().toLongLong() == Of(S).processId()) return item;
        }
        return {};
    }
    // The program's tray menu, as the tray reads it.
    QString Menu(TSide S) {
        const QString item = ItemOf(S);
        return item.isEmpty() ? QString() : TStatusNotifierTray::MenuLayout(item);
    }
    // A note with Caption is open: it has its submenu above the tray's own items ("Recently closed" lists
    // the closed ones below them).
    bool Shows(TSide S, const QString& Caption) {
        return Menu(S).section("string \"New\"", 0, 0).contains("string \"" + Caption + "\"");
    }
    // The captions of the open notes, sorted: the labels above the tray's own items, less the items of each
    // note's submenu.
    QStringList Captions(TSide S) {
        static const QStringList items = {"Visible",   "Always on top", "Background",
                                          "Minimized", "Print",         "Close"};
        QStringList captions;
        const QString notes = Menu(S).section("string \"New\"", 0, 0);
        const QStringList lines = notes.split('\n');
        for (int i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].trimmed() != "string \"label\"") continue;
            const QString label = lines[i + 1].trimmed().section("string \"", 1).chopped(1);
            if (!label.isEmpty() && !items.contains(label)) captions << label;
        }
        captions.sort();
        return captions;
    }
    // Both sides hold exactly these notes: the same notes, and no old version beside them.
    bool BothHold(QStringList Expected) {
        Expected.sort();
        return Captions(TSide::A) == Expected && Captions(TSide::B) == Expected;
    }
    // Waits until both sides hold exactly Expected; else says what each holds.
    ::testing::AssertionResult BothCome(const QStringList& Expected, int TimeoutMs = ArrivesMs) {
        if (WaitFor([&] { return BothHold(Expected); }, TimeoutMs)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << Captions(TSide::A).join('|').toStdString() << " / "
                                             << Captions(TSide::B).join('|').toStdString();
    }

    // The side's note window at Place.
    std::optional<TWindow> NoteAt(TSide S, QPoint Place) {
        const QStringList ids = WindowsOfRole(
            "^memlet$", {"--onlyvisible", "--pid", QString::number(Of(S).processId())}, DisplayOf(S));
        for (const QString& id : ids) {
            QMap<QString, int> v;
            for (const QString& line : Xdo(S, {"getwindowgeometry", "--shell", id}).split('\n')) {
                const auto kv = line.split('=');
                if (kv.size() == 2) v[kv[0]] = kv[1].toInt();
            }
            if (QPoint(v["X"], v["Y"]) == Place)
                return TWindow{id, QRect(v["X"], v["Y"], v["WIDTH"], v["HEIGHT"])};
        }
        return std::nullopt;
    }
    // Types Text at the start of the note's first line, as a user does.
    void TypeAtTheStart(TSide S, QPoint Place, const QString& Text) {
        std::optional<TWindow> note;
        ASSERT_TRUE(WaitFor([&] { return (note = NoteAt(S, Place)).has_value(); }, 10000));
        const QPoint at = note->Geometry.topLeft() + QPoint(100, 70);
        Xdo(S, {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        Xdo(S, {"key", "ctrl+Home"});
        Xdo(S, {"type", "--delay", "20", Text});
    }
    // Ends the side's program as the session's end does: it saves.
    void End(TSide S) {
        ::kill(static_cast<pid_t>(Of(S).processId()), SIGTERM);
        ASSERT_TRUE(Of(S).waitForFinished(15000));
    }
    QByteArray Store(TSide S) { return ReadFile(Pair.PathOf(S, "Memlets.dat")); }

    TSyncthingPair Pair;
    TStatusNotifierTray Tray;
    QProcess Side[2];
    QProcess OtherServer;
    QString Display[2];
};

TEST_F(SyncedStoreEndToEnd, TwoComputersTypingIntoOneStoreLoseNothing) {
    // The store starts on one computer; the sync tool brings it to the other.
    WriteFile(Pair.PathOf(TSide::A, "Memlets.dat"),
              "\b" + kRecOne + "\r\none\r\n\b" + kRecTwo + "\r\ntwo\r\n");
    WriteFile(Pair.PathOf(TSide::A, "Memlets.INI"), "[Memlets]\r\nNoCloseQuery=Ja\r\n");
    ASSERT_TRUE(Pair.WaitInSync(30000)) << Pair.Describe();
    ASSERT_NO_FATAL_FAILURE(Launch(TSide::A));
    ASSERT_NO_FATAL_FAILURE(Launch(TSide::B));
    ASSERT_TRUE(BothCome({"one", "two"}, 20000))
        << TStatusNotifierTray::WatcherProperty("RegisteredStatusNotifierItems").toStdString();

    // An edit on one side shows on the other.
    TypeAtTheStart(TSide::A, PlaceOne, "A1 ");
    EXPECT_TRUE(WaitFor([&] { return Shows(TSide::B, "A1 one"); }, ArrivesMs))
        << Menu(TSide::B).toStdString();

    // Edits of different notes on both sides both survive.
    TypeAtTheStart(TSide::A, PlaceTwo, "A2 ");
    TypeAtTheStart(TSide::B, PlaceOne, "B2 ");
    EXPECT_TRUE(BothCome({"B2 A1 one", "A2 two"}));

    // The same note edited on both sides keeps both texts, on both sides.
    TypeAtTheStart(TSide::A, PlaceOne, "A3 ");
    TypeAtTheStart(TSide::B, PlaceOne, "B3 ");
    EXPECT_TRUE(BothCome({"A3 B2 A1 one", "B3 B2 A1 one", "A2 two"}));

    // A note closed on one side and edited on the other stays, with the edit.
    const QString menuA = Menu(TSide::A);
    const QString itemA = ItemOf(TSide::A);
    const int submenu = TStatusNotifierTray::MenuId(menuA, "A2 two");
    ASSERT_GE(submenu, 0);
    TStatusNotifierTray::Click(itemA,
                               TStatusNotifierTray::MenuId(menuA.mid(menuA.indexOf("\"A2 two\"")), "Close"));
    EXPECT_TRUE(WaitFor([&] { return !Shows(TSide::A, "A2 two"); }, 10000));
    TypeAtTheStart(TSide::B, PlaceTwo, "B4 ");
    EXPECT_TRUE(BothCome({"A3 B2 A1 one", "B3 B2 A1 one", "B4 A2 two"}));

    // A conflict copy, as the sync tool leaves one when both sides wrote at once, is merged on both sides
    // and goes.
    WriteFile(Pair.PathOf(TSide::A, "Memlets.sync-conflict-20261217-101112-ABCDEFG.dat"),
              "\b" + kRecOne + "\r\nonly in the copy\r\n");
    EXPECT_TRUE(BothCome({"A3 B2 A1 one", "B3 B2 A1 one", "B4 A2 two", "only in the copy"}));
    // The store's conflict copies go; those of the files that travel as they are (the closed notes, the
    // backups) are the sync tool's business.
    const auto storeCopies = [&](TSide S) {
        return Pair.ConflictCopies(S).filter(QRegularExpression("^Memlets\\.sync-conflict-.*\\.dat$"));
    };
    EXPECT_TRUE(WaitFor(
        [&] {
            return Pair.WaitInSync(5000) && storeCopies(TSide::A).isEmpty() &&
                   storeCopies(TSide::B).isEmpty();
        },
        ArrivesMs))
        << Pair.Describe() << Pair.ConflictCopies(TSide::A).join(' ').toStdString();

    // No old version of a note came back on the way.
    for (const TSide s : {TSide::A, TSide::B})
        for (const char* old : {"one", "two", "A1 one", "B2 A1 one", "A2 two"})
            EXPECT_FALSE(Shows(s, old)) << old << " is back on " << (s == TSide::A ? "A" : "B");

    // Both end as at logout; the stores hold every text typed on either side.
    End(TSide::A);
    End(TSide::B);
    ASSERT_TRUE(Pair.WaitInSync(30000)) << Pair.Describe();
    for (const TSide s : {TSide::A, TSide::B})
        for (const char* text : {"A3 B2 A1 one", "B3 B2 A1 one", "B4 A2 two", "only in the copy"})
            EXPECT_TRUE(Store(s).contains(text)) << text << " missing from\n" << Store(s).toStdString();
    EXPECT_EQ(QDir(Pair.Folder(TSide::A)).entryList({"*.journal", "*.lock"}), QStringList());
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
