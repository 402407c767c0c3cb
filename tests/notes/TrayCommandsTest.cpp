// SPDX-License-Identifier: GPL-3.0-or-later
// The tray menu: its fixed commands, new notes in the default appearance, and the icon's mouse wiring.
#include "NotesFixture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <filesystem>

class TrayCommandsTest : public NotesFixture {
protected:
    QStringList TopCaptions() const {
        QStringList c;
        for (QAction* a : Child<QMenu>(Main.get(), "pop")->actions())
            c << (a->isSeparator() ? QStringLiteral("-") : MenuCaption(a));
        return c;
    }
};

TEST_F(TrayCommandsTest, FreshStartShowsTheFixedItemsAndNewMakesNoteOne) {
    TfrmMain& m = Start();
    EXPECT_EQ(TopCaptions(),
              QStringList({"-", "New", "-", "All hidden", "All visible", "Recently closed", "-", "Exit"}));
    for (QAction* a : Child<QMenu>(&m, "pop")->actions())
        EXPECT_EQ(Tag(a), 0);

    Child<QAction>(&m, "Neu1")->trigger();
    ASSERT_EQ(m.Notes().size(), 1u);
    Tmemlet* note = m.Notes()[0];
    EXPECT_EQ(Child<QLabel>(note, "topLabel")->text(), "Memlet Nr. 1");
    EXPECT_EQ(note->geometry(), QRect(23, 17, 198, 115));
    EXPECT_TRUE(note->IsOnTop());
    EXPECT_FALSE(note->IsMinimized());
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(m.EncodeNoteRecord(note, true), std::string(DefaultNoteRecord) + "\r\n");
    // The submenu stands above the fixed items; reading the default made no settings file.
    EXPECT_EQ(TopCaptions().first(), "Memlet Nr. 1");
    EXPECT_FALSE(std::filesystem::exists(IniPath()));

    Child<QAction>(&m, "Neu1")->trigger();
    EXPECT_EQ(m.Notes()[1]->pos(), QPoint(37, 31));
}

TEST_F(TrayCommandsTest, DoubleClickOnTheIconIsNew) {
    TfrmMain& m = Start();
    Child<TTrayIcon>(&m, "TrayIcon1")->Window()->Send(1025, 0, WM_LBUTTONDBLCLK);
    EXPECT_EQ(m.Notes().size(), 1u);
    // A single click does nothing; the right button opens the tray menu at the pointer.
    Child<TTrayIcon>(&m, "TrayIcon1")->Window()->Send(1025, 0, WM_LBUTTONUP);
    EXPECT_EQ(m.Notes().size(), 1u);
    Child<TTrayIcon>(&m, "TrayIcon1")->Window()->Send(1025, 0, WM_RBUTTONUP);
    ASSERT_EQ(Popups.size(), 1u);
    EXPECT_EQ(Popups[0].first, Child<QMenu>(&m, "pop"));
    EXPECT_EQ(Child<TTrayIcon>(&m, "TrayIcon1")->ToolTip(), "Memlets V1.2");
}

TEST_F(TrayCommandsTest, NewTakesTheDefaultFromTheSettings) {
    TfrmMain& m = Start();
    Tmemlet* folded = m.CreateNote(Record(300, 40, 200, 14, 120, true, false, true));
    MenuItem(folded, "definiereStandard1")->trigger();

    Tmemlet* fresh = m.CreateNote("neu");
    EXPECT_TRUE(fresh->IsMinimized());
    EXPECT_EQ(fresh->height(), 14);
    EXPECT_EQ(fresh->NormalHeight(), 120);
    EXPECT_FALSE(fresh->IsOnTop());
    EXPECT_EQ(fresh->pos(), QPoint(314, 54)); // off the note it would cover
    fresh->MaximizeNote();
    EXPECT_EQ(fresh->height(), 120);
}

TEST_F(TrayCommandsTest, UnusableDefaultsFallBackToTheBuiltInRecord) {
    std::string cp1252 = std::string(DefaultNoteRecord);
    cp1252.replace(23, 32,
                   std::string("Gr\xFC"
                               "n") +
                       std::string(28, ' '));
    const struct {
        const char* Name;
        std::string Ini;
        std::string FontName;
    } cases[] = {
        {"empty value", "[Memlets]\r\nDefault=\r\n", "MS Sans Serif"},
        {"cut value", "[Memlets]\r\nDefault=" + std::string(DefaultNoteRecord).substr(0, 60) + "\r\n",
         "MS Sans Serif"},
        {"written by the Windows program", "[Memlets]\r\nDefault=" + cp1252 + "\r\n", "Grün"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteIni(c.Ini);
        TfrmMain& m = Start();
        Tmemlet* note = m.CreateNote("neu");
        EXPECT_EQ(note->geometry(), QRect(23, 17, 198, 115));
        EXPECT_EQ(TextArea(note)->Font().Name, c.FontName);
        EXPECT_EQ(TextArea(note)->Color(), 16777215);
    }
}

TEST_F(TrayCommandsTest, AllHiddenAndAllVisible) {
    TfrmMain& m = Start();
    m.CreateNote(Record(10, 10, 100, 60, 60, false, true, true));
    m.CreateNote(Record(200, 10, 100, 60, 60, true, false, false));
    m.CreateNote(Record(400, 10, 100, 60, 60, false, true, true));

    Child<QAction>(&m, "Alleverborgen1")->trigger();
    for (const Tmemlet* n : m.Notes()) {
        EXPECT_FALSE(n->isVisible());
        EXPECT_FALSE(TrayTick(n->Tag(), "Visible"));
    }
    Child<QAction>(&m, "Allesichtbar1")->trigger();
    for (const Tmemlet* n : m.Notes()) {
        EXPECT_TRUE(n->isVisible());
        EXPECT_TRUE(TrayTick(n->Tag(), "Visible"));
    }
    // Only visibility changed.
    EXPECT_TRUE(m.Notes()[1]->IsMinimized());
    EXPECT_FALSE(m.Notes()[1]->IsOnTop());
}

TEST_F(TrayCommandsTest, ExitSavesAndCloses) {
    TfrmMain& m = Start();
    ReachFor(m.CreateNote("neu"))->setPlainText("keep me");
    QSignalSpy closed(&m, &TfrmMain::Closed);
    Child<QAction>(&m, "Beenden1")->trigger();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_NE(ReadStore().find("keep me"), std::string::npos);
}

// A hundred quick double clicks on the icon: a hundred notes, each inside the free part of the screen and off
// the tray icon, however far the cascade would have taken them.
TEST_F(TrayCommandsTest, NewNotesStayOnTheScreenAndOffTheTrayIcon) {
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect icon(workArea.right() - 40, workArea.bottom() - 40, 36, 36);
    TMainEnv env = Env();
    env.Shell.NotifyIconGetRect = [icon](const NOTIFYICONDATA&) { return icon; };
    Start(env);
    for (int i = 0; i < 100; ++i)
        Main->TrayIcon1DblClick();
    ASSERT_EQ(Main->Notes().size(), 100u);
    for (const Tmemlet* note : Main->Notes()) {
        EXPECT_TRUE(workArea.contains(note->Place()))
            << note->Tag() << " at " << note->Left() << ", " << note->Top();
        EXPECT_FALSE(note->Place().intersects(icon)) << note->Tag();
    }
}

// With more notes than the screen has room for, the tray menu stays one column on the screen and scrolls,
// rather than opening columns side by side past the screen's edge.
TEST_F(TrayCommandsTest, ATallMenuScrollsInOneColumnOnTheScreen) {
    TfrmMain& m = Start();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int notes = screen.height() / 10;
    for (int i = 0; i < notes; ++i)
        m.CreateNote(Record(10 + i % 50, 10, 100, 60, 60, false, true, false));
    auto* pop = Child<QMenu>(&m, "pop");
    pop->popup(screen.topLeft());
    QCoreApplication::processEvents();
    EXPECT_LE(pop->height(), screen.height())
        << "menu " << pop->geometry().x() << "," << pop->geometry().y() << " " << pop->width() << "x"
        << pop->height() << " on " << screen.width() << "x" << screen.height();
    EXPECT_LT(pop->width(), screen.width() / 2);
    pop->hide();
}
