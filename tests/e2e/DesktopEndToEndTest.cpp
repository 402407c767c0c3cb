// SPDX-License-Identifier: GPL-3.0-or-later
// Memlets on the desktops people use. tests/e2e/desktop-session starts the desktop and MEMLETS_DESKTOP names
// it: X11 window managers on a virtual display, Wayland compositors with their Xwayland, and a compositor
// with no X server at all. What a user would see is checked with the X tools: which note windows are mapped,
// where, how they stack, what their text areas show (pixel for pixel as under openbox), what the tray offers,
// and that the store stays as it was when nobody touched a note.
#include "DesktopTools.h"
#include "NoteStore.h"
#include "WindowBus.h"
#include "uNoteRec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

namespace {
// What a desktop lets a program do, where desktops differ.
struct TDesktop {
    QString Kind;
    // Shows windows where a program places them (weston puts them where it likes, often at 32,32).
    bool KeepsPlaces;
    // Keeps the window states a program asks for (weston's X window manager keeps none of them).
    bool KeepsStates;
    // Publishes its stacking order and raises the window a program activates (weston does neither).
    bool Stacks;
    // Resizes a window by as much as the pointer was dragged (weston adds its frame's 64 pixels).
    bool ResizesByTheDrag;
    // The key that, held, lets the pointer move any window by any of its parts (xdotool's name).
    const char* MoveKey;
};

const TDesktop Desktops[] = {
    {"openbox", true, true, true, true, "alt"},
    {"xfwm4", true, true, true, true, "alt"},
    {"kwin-x11", true, true, true, true, "super"},
    {"mutter-x11", true, true, true, true, "super"},
    {"kwin-wayland", true, true, true, true, "super"},
    {"mutter-wayland", true, true, true, true, "super"},
    // Weston's own moves (Super and drag) tell the window nothing of where it went: no test of them there.
    {"weston", false, false, false, false, nullptr},
    // The same compositors in a window of another display, whose pointer drives their own.
    {"kwin-wayland-nested", true, true, true, true, "super"},
    {"mutter-wayland-nested", true, true, true, true, "super"},
    {"weston-nested", false, false, false, false, nullptr},
};

std::optional<TDesktop> ThisDesktop() {
    for (const TDesktop& d : Desktops)
        if (d.Kind == qEnvironmentVariable("MEMLETS_DESKTOP")) return d;
    return std::nullopt;
}

// A note as the store keeps it.
struct TNote {
    QString Caption; // its first line, which names its tray submenu
    QRect Place;     // unfolded
    bool Folded;
    bool OnTop;
    bool Visible;
    TColor Background;
    QString Text;
};

std::string StoreBytes(const std::vector<TNote>& Notes) {
    std::vector<TStoredNote> stored;
    for (const TNote& n : Notes) {
        TNoteRecord r = ParseNoteRecord(DefaultNoteRecord);
        r.Left = n.Place.x();
        r.Top = n.Place.y();
        r.Width = n.Place.width();
        r.NormalHeight = n.Place.height();
        r.Height = n.Folded ? 14 : n.Place.height();
        r.Minimized = n.Folded;
        r.OnTop = n.OnTop;
        r.Visible = n.Visible;
        TFontData font;
        font.Name = "DejaVu Sans";
        font.Size = 10;
        r.FontField = FontToStr(font);
        r.Color = n.Background;
        stored.push_back({FormatNoteRecord(r), n.Text.toStdString()});
    }
    return FormatStore(stored);
}

// The notes of a small store: on top and behind, folded and hidden, plain text, a scroll bar, tabs, text that
// is not ASCII and a first line that wraps.
const std::vector<TNote> Notes = {
    {"Shopping", {100, 100, 198, 115}, false, true, true, 0x80FFFF, "Shopping\nmilk, bread\ncoffee\n"},
    {"Behind the others",
     {400, 100, 198, 115},
     false,
     false,
     true,
     0xFFFFFF,
     "Behind the others\nline two\n"},
    {"Folded", {700, 100, 198, 115}, true, true, true, 0x80FFFF, "Folded\nunseen\n"},
    {"Hidden", {100, 400, 198, 115}, false, true, false, 0x80FFFF, "Hidden\nuntil shown\n"},
    {"Grüße",
     {400, 400, 198, 115},
     false,
     false,
     true,
     0xC0FFC0,
     "Grüße, € 5\n\ttabbed\none\ntwo\nthree\nfour\nfive\nsix\nseven\n"},
    {"A first line long enough to wrap",
     {700, 400, 198, 115},
     false,
     true,
     true,
     0xFFE0E0,
     "A first line long enough to wrap in the note\nsecond\n"},
};

struct TXWindow {
    QString Id;
    QRect Geometry;
    bool Viewable = false;
};

TXWindow WindowInfo(const QString& Id) {
    TXWindow w{Id, {}, false};
    int x = 0, y = 0, width = 0, height = 0;
    for (const QString& line : RunTool("xwininfo", {"-id", Id}).split('\n')) {
        const QString t = line.trimmed();
        const int value = t.section(':', 1).trimmed().toInt();
        if (t.startsWith("Absolute upper-left X:")) x = value;
        if (t.startsWith("Absolute upper-left Y:")) y = value;
        if (t.startsWith("Width:")) width = value;
        if (t.startsWith("Height:")) height = value;
        if (t.startsWith("Map State:")) w.Viewable = t.endsWith("IsViewable");
    }
    w.Geometry = QRect(x, y, width, height);
    return w;
}

// The mapped note windows.
QList<TXWindow> ShownNotes() {
    QList<TXWindow> shown;
    for (const QString& id : WindowsOfRole("^memlet$"))
        if (const TXWindow w = WindowInfo(id); w.Viewable) shown << w;
    return shown;
}

std::optional<TXWindow> ShownNoteAt(const QRect& Geometry) {
    for (const TXWindow& w : ShownNotes())
        if (w.Geometry == Geometry) return w;
    return std::nullopt;
}

QString Describe(const QList<TXWindow>& Windows) {
    QStringList out;
    for (const TXWindow& w : Windows)
        out << QString("%1 at %2,%3 %4x%5")
                   .arg(w.Id)
                   .arg(w.Geometry.x())
                   .arg(w.Geometry.y())
                   .arg(w.Geometry.width())
                   .arg(w.Geometry.height());
    return out.join("; ");
}

// The geometry a note's window has on the screen.
QRect Shown(const TNote& Note) {
    return Note.Folded ? QRect(Note.Place.topLeft(), QSize(Note.Place.width(), 14)) : Note.Place;
}

QString Property(const QString& Id, const char* Name) { return RunTool("xprop", {"-id", Id, Name}); }

// The text area of a note window 198 x 115: below the strip, inside the frame.
const QRect TextArea(3, 14, 192, 97);

class DesktopEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const auto desktop = ThisDesktop();
        ASSERT_TRUE(desktop) << "run under tests/e2e/desktop-session; MEMLETS_DESKTOP names no known desktop";
        Desktop = *desktop;
        ASSERT_TRUE(qEnvironmentVariableIsSet("DISPLAY"));
        Program = Dir.filePath("Memlets");
        ASSERT_NO_FATAL_FAILURE(CopyMemlets(QStringLiteral(MEMLETS_BIN_DIR "/Memlets"), Program));
        Store = Dir.filePath("Memlets.dat");
    }
    void TearDown() override {
        Tray.Stop();
        for (QProcess* p : {&Process, &Cover, &XEmbedTray}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->kill();
            p->waitForFinished(5000);
        }
    }

    void Write(const QString& Name, const QByteArray& Bytes) { WriteFile(Dir.filePath(Name), Bytes); }
    QByteArray ReadStore() const { return ReadFile(Store); }
    void Launch() { LaunchMemlets(Process, Program); }
    void CloseProgram() {
        EXPECT_TRUE(CloseWindow("TfrmMain", "Memlets", 20000));
        ASSERT_TRUE(Process.waitForFinished(10000));
        EXPECT_EQ(Process.exitCode(), 0);
    }

    // The pixels of a window as the display holds them.
    QImage Pixels(const QString& Id) {
        const QString file = Dir.filePath("window.png");
        QFile::remove(file);
        RunTool("import", {"-window", Id, file});
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }

    // The picture of a note's text area as openbox shows it, which every other desktop must show too.
    static QString ReferenceFile(const QString& Caption) {
        return qEnvironmentVariable("MEMLETS_DESKTOP_REFERENCE") + "/" + Caption + ".png";
    }

    // Under openbox: keeps the text area of the window Id as the picture of the note with Caption. The text
    // cursor of an active note is off half the time: the picture is taken once it is the same twice in a row.
    void KeepTextArea(const QString& Id, const QString& Caption) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(ReferenceFile(Caption)).path()));
        QImage seen, again;
        ASSERT_TRUE(WaitFor(
            [&] {
                seen = std::exchange(again, Pixels(Id).copy(TextArea));
                return !seen.isNull() && seen == again;
            },
            5000));
        ASSERT_TRUE(seen.save(ReferenceFile(Caption)));
    }

    // Whether the window Id shows the text area of Note as openbox does. An active note's text cursor blinks:
    // Patiently, it is looked at for two seconds, and what it showed instead is kept beside the picture.
    bool ShowsAsUnderOpenbox(const QString& Id, const TNote& Note, bool Patiently = true) {
        const QImage reference = QImage(ReferenceFile(Note.Caption)).convertToFormat(QImage::Format_RGB32);
        EXPECT_FALSE(reference.isNull())
            << "no picture from openbox: " << ReferenceFile(Note.Caption).toStdString();
        QImage seen;
        if (WaitFor([&] { return (seen = Pixels(Id).copy(TextArea)) == reference; }, Patiently ? 2000 : 0))
            return true;
        if (Patiently)
            seen.save(QString(ReferenceFile(Note.Caption)).replace(".png", "-" + Desktop.Kind + ".png"));
        return false;
    }

    // The window that shows Note: where the note belongs or, on a desktop that places windows itself, the
    // one of its size and, unfolded, with its text area.
    std::optional<TXWindow> Find(const TNote& Note) {
        if (Desktop.KeepsPlaces) return ShownNoteAt(Shown(Note));
        for (const TXWindow& w : ShownNotes())
            if (w.Geometry.size() == Shown(Note).size() &&
                (Note.Folded || ShowsAsUnderOpenbox(w.Id, Note, false)))
                return w;
        return std::nullopt;
    }

    TDesktop Desktop;
    QTemporaryDir Dir;
    QString Program;
    QString Store;
    QProcess Process;
    QProcess Cover;
    QProcess XEmbedTray;
    TStatusNotifierTray Tray;
};
} // namespace

// The notes of a store show as stored: mapped where they belong, folded, on top or behind, the hidden one
// not at all, kept out of the task bar, pager and switcher, their text drawn as under openbox. New, All
// visible and a submenu's Visible show their notes; a store nobody touched is written back byte for byte.
TEST_F(DesktopEndToEnd, NotesShowAsStoredAndTheStoreStaysAsItWas) {
    ASSERT_TRUE(Tray.Start()) << "no StatusNotifierItem watcher and host installed";
    const QByteArray stored = QByteArray::fromStdString(StoreBytes(Notes));
    Write("Memlets.dat", stored);
    // A note closed from its submenu goes without the question.
    Write("Memlets.INI", "[Memlets]\r\nNoCloseQuery=Ja\r\n");
    Launch();

    std::vector<TNote> visible;
    for (const TNote& n : Notes)
        if (n.Visible) visible.push_back(n);
    ASSERT_TRUE(WaitFor([&] { return ShownNotes().size() == qsizetype(visible.size()); }, 20000))
        << "shown: " << Describe(ShownNotes()).toStdString();
    // The window manager has placed them all; a moment later they are still where they belong.
    QThread::msleep(1000);
    for (const TNote& n : visible) {
        SCOPED_TRACE(n.Caption.toStdString());
        const auto w = Find(n);
        ASSERT_TRUE(w) << "not shown as stored; shown: " << Describe(ShownNotes()).toStdString();
        // Where the desktop places the notes itself, Find knew the note by its text area already.
        if (!n.Folded && Desktop.Kind == "openbox") {
            ASSERT_NO_FATAL_FAILURE(KeepTextArea(w->Id, n.Caption));
        } else if (!n.Folded && Desktop.KeepsPlaces) {
            EXPECT_TRUE(ShowsAsUnderOpenbox(w->Id, n))
                << "its text shows otherwise than under openbox (kept beside the picture)";
        }
        const QString state = Property(w->Id, "_NET_WM_STATE");
        if (Desktop.KeepsStates) {
            EXPECT_TRUE(state.contains("_NET_WM_STATE_SKIP_TASKBAR")) << state.toStdString();
            EXPECT_TRUE(state.contains("_NET_WM_STATE_SKIP_PAGER")) << state.toStdString();
            EXPECT_EQ(state.contains("_NET_WM_STATE_ABOVE"), n.OnTop) << state.toStdString();
        }
        // Nothing that a window manager could hide the note with, or keep it from showing for.
        EXPECT_TRUE(Property(w->Id, "WM_TRANSIENT_FOR").contains("not found"));
        EXPECT_FALSE(Property(w->Id, "_NET_WM_WINDOW_TYPE").contains("UTILITY"));
    }
    // Restored notes are shown without being activated: none is the active window, so no window manager
    // reached into one (a note makes its text field when it becomes the active window), and the focus stayed
    // where the user had it.
    const QString active = RunTool("xprop", {"-root", "_NET_ACTIVE_WINDOW"}).section('#', 1).trimmed();
    for (const TXWindow& w : ShownNotes())
        EXPECT_NE(active.toULongLong(nullptr, 16), w.Id.toULongLong()) << "a note was activated at start";

    if (Desktop.Stacks) {
        // A window of another program, over every note and made the active one: the notes on top stay above
        // it, those behind go below it.
        Cover.start("xmessage", {"-geometry", "1100x700+20+20", "-name", "cover", "covering the notes"});
        std::optional<TWindow> cover;
        ASSERT_TRUE(cover = WaitForWindow(
                        "^cover$", [](QSize s) { return s.width() > 1000; }, 10000, "--classname"));
        RunTool("xdotool", {"windowactivate", "--sync", cover->Id});
        QThread::msleep(500);
        const QStringList stack = Stacking();
        for (const TNote& n : visible) {
            SCOPED_TRACE(n.Caption.toStdString());
            const auto w = Find(n);
            ASSERT_TRUE(w);
            if (n.OnTop)
                EXPECT_GT(stack.indexOf(w->Id), stack.indexOf(cover->Id)) << stack.join(' ').toStdString();
            else
                EXPECT_LT(stack.indexOf(w->Id), stack.indexOf(cover->Id)) << stack.join(' ').toStdString();
        }
        Cover.kill();
        Cover.waitForFinished(5000);
    }

    const QString item = TStatusNotifierTray::Item();
    ASSERT_FALSE(item.isEmpty()) << "the icon never registered with the tray";
    QString layout;
    ASSERT_TRUE(WaitFor([&] { return (layout = TStatusNotifierTray::MenuLayout(item)).contains("\"Exit\""); },
                        10000));
    EXPECT_TRUE(Windows("^Memlets V1\\.2$").isEmpty()) << "a stand-in beside the tray";

    // All visible shows the hidden note where it belongs; its submenu's Visible hides it, shows it again
    // where it belongs, and hides it again.
    const TNote& hidden = Notes[3];
    const auto shows = [&](qsizetype Count) { return ShownNotes().size() == Count; };
    TStatusNotifierTray::Click(item, TStatusNotifierTray::MenuId(layout, "All visible"));
    ASSERT_TRUE(WaitFor([&] { return shows(visible.size() + 1) && Find(hidden); }, 10000))
        << "shown: " << Describe(ShownNotes()).toStdString();
    if (Desktop.Kind == "openbox") {
        ASSERT_NO_FATAL_FAILURE(KeepTextArea(ShownNoteAt(hidden.Place)->Id, hidden.Caption));
    } else if (const auto w = Find(hidden); w && Desktop.KeepsPlaces) {
        EXPECT_TRUE(ShowsAsUnderOpenbox(w->Id, hidden));
    }
    const auto clickVisible = [&] {
        layout = TStatusNotifierTray::MenuLayout(item);
        TStatusNotifierTray::Click(item,
                                   TStatusNotifierTray::MenuId(layout.section("\"Hidden\"", 1), "Visible"));
    };
    clickVisible();
    EXPECT_TRUE(WaitFor([&] { return shows(visible.size()); }, 10000));
    clickVisible();
    EXPECT_TRUE(WaitFor([&] { return shows(visible.size() + 1) && Find(hidden); }, 10000))
        << "shown: " << Describe(ShownNotes()).toStdString();
    clickVisible();
    EXPECT_TRUE(WaitFor([&] { return shows(visible.size()); }, 10000));

    // New, as a second start of the program asks for it: the new note shows where Memlets puts it.
    QProcess second;
    second.start(Program, {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    const QRect fresh(23, 17, 198, 115);
    EXPECT_TRUE(WaitFor(
        [&] { return shows(visible.size() + 1) && (!Desktop.KeepsPlaces || ShownNoteAt(fresh)); }, 10000))
        << "shown: " << Describe(ShownNotes()).toStdString();
    // Closed again from its submenu, the newest at the top of the menu.
    ASSERT_TRUE(WaitFor(
        [&] { return (layout = TStatusNotifierTray::MenuLayout(item)).contains("Memlet Nr. 7"); }, 10000));
    TStatusNotifierTray::Click(item, TStatusNotifierTray::MenuId(layout, "Close"));
    EXPECT_TRUE(WaitFor([&] { return shows(visible.size()); }, 10000));

    CloseProgram();
    EXPECT_EQ(ReadStore(), stored) << "the store changed though no note was touched";
}

// The user moves a note by its strip and resizes it by its corner, through the window manager or compositor;
// the store keeps the place and size the note then shows. The pointer is driven on MEMLETS_POINTER_DISPLAY:
// the display itself for an X11 window manager, the display a compositor runs in a window of for a nested
// one. A headless compositor has a pointer of its own that nothing here can drive.
TEST_F(DesktopEndToEnd, ANoteMovesByItsStripAndResizesByItsCorner) {
    const QString pointer = qEnvironmentVariable("MEMLETS_POINTER_DISPLAY");
    if (pointer.isEmpty()) GTEST_SKIP() << Desktop.Kind.toStdString() << "'s pointer cannot be driven";
    const TNote note{"Drag me", {200, 200, 198, 115}, false, true, true, 0x80FFFF, "Drag me\n"};
    Write("Memlets.dat", QByteArray::fromStdString(StoreBytes({note})));
    Launch();
    std::optional<TXWindow> w;
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto shown = ShownNotes();
            if (shown.size() == 1) w = shown.first();
            return w && (!Desktop.KeepsPlaces || w->Geometry == note.Place);
        },
        20000));
    // Where the desktop places a window itself, the note may still move to its own place: the user drags it
    // where it then sits still.
    ASSERT_TRUE(WaitFor(
        [&] {
            const QRect before = WindowInfo(w->Id).Geometry;
            QThread::msleep(700);
            return (w = WindowInfo(w->Id))->Geometry == before;
        },
        20000));
    const QRect start = w->Geometry;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", pointer);
    const auto xdotool = [&](const QStringList& Args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start("xdotool", Args);
        p.waitForFinished(10000);
    };
    const auto drag = [&](QPoint From, QPoint By, const char* Key = nullptr) {
        xdotool({"mousemove", QString::number(From.x()), QString::number(From.y())});
        QThread::msleep(300);
        if (Key) xdotool({"keydown", Key});
        xdotool({"mousedown", "1"});
        QThread::msleep(300);
        for (int step = 1; step <= 10; ++step) {
            const QPoint at = From + By * step / 10;
            xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
            QThread::msleep(50);
        }
        QThread::msleep(300);
        xdotool({"mouseup", "1"});
        if (Key) xdotool({"keyup", Key});
    };
    QElapsedTimer shown;
    shown.start();
    drag(start.topLeft() + QPoint(60, 6), QPoint(100, 80));
    const QRect moved = start.translated(100, 80);
    EXPECT_TRUE(WaitFor([&] { return WindowInfo(w->Id).Geometry == moved; }, 5000))
        << Describe({WindowInfo(w->Id)}).toStdString();
    drag(moved.bottomRight() - QPoint(1, 1), QPoint(40, 30));
    const QRect resized(moved.topLeft(), moved.size() + QSize(40, 30));
    EXPECT_TRUE(WaitFor(
        [&] {
            const QRect now = WindowInfo(w->Id).Geometry;
            if (Desktop.ResizesByTheDrag) return now == resized;
            return now.topLeft() == resized.topLeft() && now.width() > moved.width() &&
                   now.height() > moved.height();
        },
        5000))
        << Describe({WindowInfo(w->Id)}).toStdString();
    const QRect sized = WindowInfo(w->Id).Geometry;
    // The pointer leaves the note, as a user's would.
    xdotool({"mousemove", "5", "900"});
    QThread::msleep(1500);

    // The window manager's own move, by any part of the note with a key held, of a note shown for a while:
    // a place the user chose too.
    QRect dragged = sized;
    if (Desktop.MoveKey) {
        QThread::msleep(std::max<qint64>(0, 6000 - shown.elapsed()));
        drag(sized.center(), QPoint(-50, -40), Desktop.MoveKey);
        dragged.translate(-50, -40);
        EXPECT_TRUE(WaitFor([&] { return WindowInfo(w->Id).Geometry == dragged; }, 5000))
            << Describe({WindowInfo(w->Id)}).toStdString();
        xdotool({"mousemove", "5", "900"});
        QThread::msleep(500);
    }

    CloseProgram();
    TNote kept = note;
    kept.Place = dragged;
    EXPECT_EQ(ReadStore(), QByteArray::fromStdString(StoreBytes({kept})));
}

// The icon finds the tray the desktop has: a stand-in window where there is none, an XEmbed tray once one
// comes. The stand-in is kept out of the task bar like a note.
TEST_F(DesktopEndToEnd, TheIconStandsInForAMissingTrayAndDocksInOneThatComes) {
    Launch();
    const auto standIn = WaitForWindow("^Memlets V1\\.2$", SmallIcon, 15000);
    ASSERT_TRUE(standIn) << "no stand-in for the missing tray";
    if (Desktop.KeepsStates) {
        EXPECT_TRUE(Property(standIn->Id, "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR"));
    }
    EXPECT_TRUE(Property(standIn->Id, "WM_TRANSIENT_FOR").contains("not found"));

    XEmbedTray.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "request", "--height",
                                "32", "--SetDockType", "true"});
    ASSERT_TRUE(XEmbedTray.waitForStarted(5000));
    EXPECT_TRUE(WaitFor([] { return Windows("^Memlets V1\\.2$").isEmpty(); }, 15000))
        << "the stand-in stayed";
    EXPECT_TRUE(WaitForWindow(
        "^Memlets$",
        [](const TWindow& w) {
            return SmallIcon(w.Geometry.size()) &&
                   RunTool("xdotool", {"getwindowname", w.Id}) != "Memlets V1.2";
        },
        15000, "--class"))
        << "the icon did not dock in the tray";
    CloseProgram();
}

// A window manager that starts with Memlets, as at login, or a moment after it, reparents and places the
// notes while Memlets shows them: they show, where they belong, and the store keeps their own places. One
// start in ten or so lost the notes' map requests to openbox, or saved its frames' corner as their places.
TEST(WindowManagerStart, NotesKeepTheirPlacesWhenTheWindowManagerStartsWithThem) {
    ASSERT_EQ(qEnvironmentVariable("MEMLETS_DESKTOP"), "none") << "needs a display without a window manager";
    const std::vector<TNote> notes = {Notes[0], Notes[1], Notes[2]};
    const QByteArray stored = QByteArray::fromStdString(StoreBytes(notes));
    for (const int delayMs : {0, 0, 0, 0, 0, 0, 300, 1000}) {
        SCOPED_TRACE(delayMs);
        QTemporaryDir dir;
        const QString program = dir.filePath("Memlets");
        ASSERT_NO_FATAL_FAILURE(CopyMemlets(QStringLiteral(MEMLETS_BIN_DIR "/Memlets"), program));
        ASSERT_NO_FATAL_FAILURE(WriteFile(dir.filePath("Memlets.dat"), stored));

        QProcess windowManager, memlets;
        windowManager.start("openbox", {"--sm-disable"});
        QThread::msleep(delayMs);
        ASSERT_NO_FATAL_FAILURE(LaunchMemlets(memlets, program));
        EXPECT_TRUE(WaitFor(
            [] {
                return !RunTool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("not");
            },
            10000));
        QThread::msleep(1500);
        for (const TNote& n : notes) {
            EXPECT_TRUE(ShownNoteAt(Shown(n)))
                << n.Caption.toStdString()
                << " is not where it belongs; shown: " << Describe(ShownNotes()).toStdString();
        }
        EXPECT_TRUE(CloseWindow("TfrmMain", "Memlets", 20000));
        ASSERT_TRUE(memlets.waitForFinished(10000));
        EXPECT_EQ(ReadFile(dir.filePath("Memlets.dat")), stored)
            << "a place the window manager gave was saved";
        windowManager.kill();
        windowManager.waitForFinished(5000);
    }
}

// Where only a Wayland compositor runs, Memlets shows its notes natively on Wayland, through Qt's Wayland
// plugin, in the compositor's places; the store keeps the notes' own.
TEST(NativeWayland, NotesShowWhereOnlyAWaylandCompositorRuns) {
    ASSERT_EQ(qEnvironmentVariable("MEMLETS_DESKTOP"), "wayland-only") << "needs a Wayland compositor, no X";
    ASSERT_FALSE(qEnvironmentVariableIsSet("DISPLAY"));
    // Colours nothing else on the screen has: each visible note shows a field of its own colour, the hidden
    // one none.
    const std::vector<TNote> notes = {
        {"Orange", {100, 100, 198, 115}, false, true, true, 0x3399FF, "Orange\n"},
        {"Violet", {400, 100, 198, 115}, false, false, true, 0xFF66CC, "Violet\n"},
        {"Hidden", {100, 400, 198, 115}, false, true, false, 0x66CC33, "Hidden\n"},
    };
    QTemporaryDir dir;
    const QString program = dir.filePath("Memlets");
    ASSERT_NO_FATAL_FAILURE(CopyMemlets(QStringLiteral(MEMLETS_BIN_DIR "/Memlets"), program));
    const QByteArray stored = QByteArray::fromStdString(StoreBytes(notes));
    ASSERT_NO_FATAL_FAILURE(WriteFile(dir.filePath("Memlets.dat"), stored));
    QProcess memlets;
    ASSERT_NO_FATAL_FAILURE(LaunchMemlets(memlets, program));
    QFile maps(QString("/proc/%1/maps").arg(memlets.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_TRUE(maps.readAll().contains("libqwayland")) << "not on Qt's Wayland plugin";

    // What the compositor shows (weston's own screenshot).
    const auto coloured = [&](TColor Color) {
        QTemporaryDir shots;
        QProcess shooter;
        shooter.setWorkingDirectory(shots.path());
        shooter.start("weston-screenshooter", {});
        if (!shooter.waitForFinished(10000)) return -1;
        const QStringList files = QDir(shots.path()).entryList({"*.png"});
        if (files.isEmpty()) return -1;
        const QImage screen = QImage(shots.filePath(files.first())).convertToFormat(QImage::Format_RGB32);
        const QRgb wanted = qRgb(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
        int count = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                count += (screen.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF);
        return count;
    };
    for (const TNote& n : notes) {
        SCOPED_TRACE(n.Caption.toStdString());
        if (n.Visible) {
            // Most of the text area, which the text leaves free.
            EXPECT_TRUE(WaitFor([&] { return coloured(n.Background) > 150 * 80; }, 10000))
                << coloured(n.Background) << " pixels of the note's colour";
        } else {
            EXPECT_EQ(coloured(n.Background), 0);
        }
    }

    EXPECT_TRUE(CloseWindow("TfrmMain", "Memlets", 20000));
    ASSERT_TRUE(memlets.waitForFinished(10000));
    EXPECT_EQ(memlets.exitCode(), 0);
    EXPECT_EQ(ReadFile(dir.filePath("Memlets.dat")), stored) << "a place the compositor gave was saved";
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
