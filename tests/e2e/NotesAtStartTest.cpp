// SPDX-License-Identifier: GPL-3.0-or-later
// The notes of a store as a real window manager shows them at the start, in this process: the window manager
// activates none of them, none is made editable, and the pointer coming over one makes that one editable and
// no other. Run in a desktop session of its own (e2e/desktop-session), on Qt's X11 platform.
#include "WaitFor.h"
#include "notes/NotesFixture.h"

#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {
// Runs an X tool to its end on Display, and gives what it wrote.
QString RunX(const QString& Display, const QString& Program, const QStringList& Args) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), Display);
    tool.setProcessEnvironment(env);
    tool.start(Program, Args);
    if (!tool.waitForFinished(10000)) ADD_FAILURE() << Program.toStdString() << " did not end";
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The windows that the window manager manages: those its root window lists (_NET_CLIENT_LIST).
QList<WId> ManagedWindows() {
    QList<WId> windows;
    const QString said =
        RunX(qEnvironmentVariable("DISPLAY"), QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST"});
    const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch& m : id.globalMatch(said))
        windows << m.captured().toULongLong(nullptr, 16);
    return windows;
}

// The user time that Window gives the window manager (_NET_WM_USER_TIME), or empty when it gives none: 0
// asks the window manager not to activate the window as it maps it.
QString UserTime(WId Window) {
    const QString said = RunX(qEnvironmentVariable("DISPLAY"), QStringLiteral("xprop"),
                              {"-id", QString::number(Window), "_NET_WM_USER_TIME"});
    const qsizetype equals = said.indexOf(QLatin1Char('='));
    return equals < 0 ? QString() : said.mid(equals + 1).trimmed();
}

// Whether the window manager manages every note's window, and the display shows it.
bool AllMapped(const std::vector<Tmemlet*>& Notes) {
    const QList<WId> managed = ManagedWindows();
    return std::all_of(Notes.begin(), Notes.end(), [&](Tmemlet* Note) {
        return Note->windowHandle() && Note->windowHandle()->isExposed() && managed.contains(Note->winId());
    });
}
} // namespace

class NotesAtStart : public NotesFixture {
protected:
    // The pointer to Pos of the desktop, as the user moves it.
    void MovePointer(QPoint Pos) const {
        RunX(PointerDisplay, QStringLiteral("xdotool"),
             {"mousemove", QString::number(Pos.x()), QString::number(Pos.y())});
    }
    // Where the tests drive the pointer (desktop-session).
    const QString PointerDisplay = qEnvironmentVariable("MEMLETS_POINTER_DISPLAY");
};

TEST_F(NotesAtStart, ANoteIsMadeEditableOnlyWhenTheUserReachesForIt) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    if (PointerDisplay.isEmpty()) GTEST_SKIP() << "no display whose pointer a test can drive";
    // The pointer in a corner that no note covers: a note it came over would be reached for.
    const QPoint corner = QGuiApplication::primaryScreen()->geometry().bottomRight() - QPoint(10, 10);
    MovePointer(corner);
    const QRect places[] = {{60, 60, 198, 115}, {360, 60, 198, 115}, {660, 60, 198, 115}};
    std::string store;
    for (int i = 0; i < 3; ++i) {
        const QRect& p = places[i];
        ASSERT_FALSE(p.contains(corner));
        store += "\b" + Record(p.x(), p.y(), p.width(), p.height(), p.height(), false, true, true) +
                 "\r\nnote " + std::to_string(i + 1) + "\r\nsecond line\r\n";
    }
    WriteStore(store);
    Start();
    const std::vector<Tmemlet*> notes = Main->Notes();
    ASSERT_EQ(notes.size(), 3u);
    ASSERT_TRUE(WaitFor([&] { return AllMapped(notes); }, 20000))
        << "the window manager mapped not every note";

    // A while for whatever the window manager does with new windows (focus, raise, place).
    QTest::qWait(1000);
    for (const Tmemlet* note : notes) {
        SCOPED_TRACE(note->Text().toStdString());
        // Shown without activation, whatever a window manager makes of new windows (openbox activates no new
        // window that stays out of the task bar).
        EXPECT_EQ(UserTime(note->winId()).toStdString(), "0");
        EXPECT_FALSE(note->isActiveWindow());
        EXPECT_FALSE(TextArea(note)->Made());
    }
    EXPECT_EQ(QApplication::activeWindow(), nullptr);

    // The user moves the pointer onto the middle note's text.
    const TNoteText* area = TextArea(notes[1]);
    MovePointer(area->mapToGlobal(area->rect().center()));
    EXPECT_TRUE(WaitFor([&] { return area->Made(); }, 5000)) << "the pointer over the text made no field";
    QTest::qWait(300);
    EXPECT_FALSE(TextArea(notes[0])->Made());
    EXPECT_FALSE(TextArea(notes[2])->Made());
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}
