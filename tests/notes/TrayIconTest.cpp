// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon against a recording notification area: when it adds, changes and removes its icon, and
// what the mouse over it turns into.
#include "NotesFixture.h"

class TrayIconTest : public NotesFixture {
protected:
    std::unique_ptr<TTrayIcon> Make() { return std::make_unique<TTrayIcon>(nullptr, RecordingShell()); }
    std::vector<std::uint32_t> Messages() const {
        std::vector<std::uint32_t> m;
        for (const auto& c : ShellCalls)
            m.push_back(c.Message);
        return m;
    }
};

TEST_F(TrayIconTest, ActivationAddsOnceAndRemovesOnce) {
    auto icon = Make();
    icon->SetToolTip("tip");
    EXPECT_TRUE(ShellCalls.empty()); // nothing reaches the shell while inactive
    icon->SetIcon(ProgramIcon());
    EXPECT_TRUE(ShellCalls.empty());

    icon->SetActive(true);
    icon->SetActive(true);
    DeliverPosted();
    EXPECT_EQ(Messages(), std::vector<std::uint32_t>({NIM_ADD}));
    const NOTIFYICONDATA& d = ShellCalls[0].Data;
    EXPECT_EQ(d.cbSize, 88u);
    EXPECT_EQ(d.hWnd, icon->Window());
    EXPECT_EQ(d.uID, 0u);
    EXPECT_EQ(d.uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    EXPECT_EQ(d.uCallbackMessage, 1025u);
    EXPECT_EQ(d.szTip, "tip");
    EXPECT_FALSE(d.hIcon.isNull());

    icon->SetActive(false);
    icon->SetActive(false);
    EXPECT_EQ(Messages(), std::vector<std::uint32_t>({NIM_ADD, NIM_DELETE}));
    icon.reset(); // inactive: no shell call on the way out
    EXPECT_EQ(ShellCalls.size(), 2u);
}

TEST_F(TrayIconTest, RemovedWhenDestroyedWhileShown) {
    auto icon = Make();
    icon->SetActive(true);
    icon.reset();
    EXPECT_EQ(Messages(), std::vector<std::uint32_t>({NIM_ADD, NIM_DELETE}));
}

TEST_F(TrayIconTest, EmptyTipAtAddPostsExactlyOneRefresh) {
    auto icon = Make();
    icon->SetActive(true);
    EXPECT_EQ(Messages(), std::vector<std::uint32_t>({NIM_ADD}));
    DeliverPosted();
    DeliverPosted();
    EXPECT_EQ(Messages(), std::vector<std::uint32_t>({NIM_ADD, NIM_MODIFY}));

    // As the main form sets it up: active first, then picture and tip, then the refresh.
    ShellCalls.clear();
    auto second = Make();
    second->SetActive(true);
    second->SetIcon(ProgramIcon());
    second->SetToolTip("Memlets V1.2");
    DeliverPosted();
    EXPECT_EQ(Messages(), std::vector<std::uint32_t>({NIM_ADD, NIM_MODIFY, NIM_MODIFY, NIM_MODIFY}));
    EXPECT_EQ(ShellCalls.back().Data.szTip, "Memlets V1.2");
    EXPECT_FALSE(ShellCalls.back().Data.hIcon.isNull());
}

TEST_F(TrayIconTest, TipIsCutTo62Characters) {
    auto icon = Make();
    icon->SetActive(true);
    const struct {
        QString Given;
        QString Shown;
    } cases[] = {
        {QString(70, 'x'), QString(62, 'x')},
        {QString(62, 'y'), QString(62, 'y')},
        {QString(61, 'z') + QString::fromUtf8("€€"), QString(61, 'z') + QString::fromUtf8("€")},
    };
    for (const auto& c : cases) {
        icon->SetToolTip(c.Given);
        EXPECT_EQ(icon->ToolTip(), c.Shown);
        EXPECT_EQ(ShellCalls.back().Message, NIM_MODIFY);
        EXPECT_EQ(ShellCalls.back().Data.szTip, c.Shown);
    }
    // Setting the same tip again still reaches the shell.
    const auto before = ShellCalls.size();
    icon->SetToolTip(icon->ToolTip());
    EXPECT_EQ(ShellCalls.size(), before + 1);
}

TEST_F(TrayIconTest, ShowDesigningIsIgnoredWhileRunning) {
    auto icon = Make();
    icon->SetShowDesigning(true);
    EXPECT_FALSE(icon->ShowDesigning());
    EXPECT_TRUE(ShellCalls.empty());
}

TEST_F(TrayIconTest, MouseMessagesBecomeEvents) {
    auto icon = Make();
    std::vector<std::string> events;
    icon->OnClick = [&](TTrayIcon* s) { events.push_back(s == icon.get() ? "click" : "?"); };
    icon->OnDblClick = [&](TTrayIcon*) { events.push_back("double"); };
    icon->OnRightClick = [&](TTrayIcon*, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        events.push_back(b == Qt::RightButton && m == Qt::NoModifier && x == 640 && y == 700 ? "right" : "?");
    };
    auto send = [&](std::uint32_t mouse) {
        icon->Window()->Send(1025, 0, static_cast<std::intptr_t>(mouse));
    };

    // A double click: up, double, up.
    send(WM_LBUTTONUP);
    send(WM_LBUTTONDBLCLK);
    send(WM_LBUTTONUP);
    // Moves, presses, the middle button and a right double click do nothing.
    for (std::uint32_t m : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONUP, WM_RBUTTONDBLCLK})
        send(m);
    EXPECT_EQ(events, std::vector<std::string>({"click", "double", "click"}));

    // Without a menu the right button only raises its event.
    send(WM_RBUTTONUP);
    EXPECT_EQ(events.back(), "right");
    EXPECT_EQ(ForegroundCalls, 0);
    EXPECT_EQ(ProcessCalls, 0);
    EXPECT_TRUE(Popups.empty());

    QMenu menu;
    icon->PopupMenu = &menu;
    // Trays that open menus themselves get it with the icon.
    icon->SetActive(true);
    EXPECT_EQ(ShellCalls.back().Data.Menu, &menu);
    send(WM_RBUTTONUP);
    EXPECT_EQ(ForegroundCalls, 1);
    EXPECT_EQ(ProcessCalls, 1);
    ASSERT_EQ(Popups.size(), 1u);
    EXPECT_EQ(Popups[0].first, &menu);
    EXPECT_EQ(Popups[0].second, QPoint(640, 700));
    EXPECT_EQ(events.size(), 5u);

    // Unassigned events are skipped quietly.
    icon->OnClick = nullptr;
    send(WM_LBUTTONUP);
    EXPECT_EQ(events.size(), 5u);
}
