// SPDX-License-Identifier: GPL-3.0-or-later
// The notification icon where the desktop has no tray (the offscreen platform has none): the stand-in window
// carries the icon and the tip, follows changes by their flags, and reports the mouse to the owner's window.
#include "ShellNotify.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr std::uint32_t kCallback = WM_USER + 7;

QIcon Solid(Qt::GlobalColor Colour) {
    QPixmap p(32, 32);
    p.fill(Colour);
    return QIcon(p);
}

QWidget* StandIn() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("TrayStandIn")) return w;
    return nullptr;
}

QColor MiddleOf(QWidget* w) {
    const QImage shot = w->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

class ShellNotifyTest : public ::testing::Test {
protected:
    ShellNotifyTest()
        : Owner([this](std::uint32_t Msg, std::uintptr_t, std::intptr_t LParam) {
              // The mouse message travels in LParam, under the callback number given in the
              // request; other messages to the window are ignored.
              if (Msg == kCallback) Mouse.push_back(static_cast<std::uint32_t>(LParam));
              return std::intptr_t{0};
          }) {}
    // An icon or tip left out stays empty in the request, so a change that took it over without
    // its flag would blank the picture or the title.
    NOTIFYICONDATA Data(std::uint32_t Flags, QIcon Icon = {}, QString Tip = {}) {
        NOTIFYICONDATA d;
        d.hWnd = &Owner;
        d.uID = 3;
        d.uFlags = Flags;
        d.uCallbackMessage = kCallback;
        d.hIcon = std::move(Icon);
        d.szTip = std::move(Tip);
        return d;
    }

    // Members end in reverse order, so Area goes first, while the window its icons belong to still
    // exists.
    TMessageWindow Owner;
    std::vector<std::uint32_t> Mouse;
    TNotificationArea Area;
};

TEST_F(ShellNotifyTest, AChangeKeepsWhatItsFlagsDoNotName) {
    ASSERT_TRUE(Area.NotifyIcon(NIM_ADD, Data(NIF_MESSAGE | NIF_ICON | NIF_TIP, Solid(Qt::red), "One")));
    EXPECT_FALSE(Area.NotifyIcon(NIM_ADD, Data(NIF_ICON, Solid(Qt::red)))) << "the icon is already there";
    QWidget* standIn = StandIn();
    ASSERT_TRUE(standIn);
    EXPECT_EQ(standIn->windowTitle(), "One");
    EXPECT_EQ(MiddleOf(standIn), QColor(Qt::red));

    // Only the tip: the picture stays.
    ASSERT_TRUE(Area.NotifyIcon(NIM_MODIFY, Data(NIF_TIP, {}, "Two")));
    // The pointer from the first lookup is used after each change, so a change must alter the
    // window in place and not make a new one.
    EXPECT_EQ(standIn->windowTitle(), "Two");
    EXPECT_EQ(MiddleOf(standIn), QColor(Qt::red));

    // Only the picture: the tip stays.
    ASSERT_TRUE(Area.NotifyIcon(NIM_MODIFY, Data(NIF_ICON, Solid(Qt::blue))));
    EXPECT_EQ(standIn->windowTitle(), "Two");
    EXPECT_EQ(MiddleOf(standIn), QColor(Qt::blue));

    ASSERT_TRUE(Area.NotifyIcon(NIM_DELETE, Data(0)));
    EXPECT_FALSE(StandIn());
    EXPECT_FALSE(Area.NotifyIcon(NIM_MODIFY, Data(NIF_TIP, {}, "Three"))) << "the icon is gone";
    EXPECT_FALSE(Area.NotifyIcon(NIM_DELETE, Data(0)));
}

TEST_F(ShellNotifyTest, TheMouseOverTheStandInIsPostedToTheOwner) {
    ASSERT_TRUE(Area.NotifyIcon(NIM_ADD, Data(NIF_MESSAGE | NIF_ICON | NIF_TIP, Solid(Qt::red), "One")));
    QWidget* standIn = StandIn();
    ASSERT_TRUE(standIn);
    const QPoint middle = standIn->rect().center();
    QTest::mouseClick(standIn, Qt::LeftButton, {}, middle);
    QTest::mouseDClick(standIn, Qt::LeftButton, {}, middle);
    QTest::mouseClick(standIn, Qt::RightButton, {}, middle);
    EXPECT_TRUE(Mouse.empty()) << "messages are posted, not sent";
    QCoreApplication::processEvents();
    // The whole list is compared, so it also shows that button presses are not reported.
    EXPECT_EQ(Mouse, (std::vector<std::uint32_t>{WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONUP}));
}

TEST_F(ShellNotifyTest, IconsGoWithTheirWindowAndWithTheArea) {
    {
        TMessageWindow window([](std::uint32_t, std::uintptr_t, std::intptr_t) { return std::intptr_t{0}; });
        NOTIFYICONDATA d = Data(NIF_ICON, Solid(Qt::red));
        d.hWnd = &window;
        ASSERT_TRUE(Area.NotifyIcon(NIM_ADD, d));
        ASSERT_TRUE(StandIn());
    }
    EXPECT_FALSE(StandIn()) << "the icon outlived its window";

    // The fixture's window outlives this area: its end must not reach the area gone.
    {
        TNotificationArea area;
        ASSERT_TRUE(area.NotifyIcon(NIM_ADD, Data(NIF_ICON, Solid(Qt::red))));
        // Each area keeps its own icons.
        EXPECT_TRUE(Area.NotifyIcon(NIM_ADD, Data(NIF_ICON, Solid(Qt::blue))));
        ASSERT_TRUE(Area.NotifyIcon(NIM_DELETE, Data(0)));
        ASSERT_TRUE(StandIn());
    }
    EXPECT_FALSE(StandIn()) << "the icon outlived its area";
}

} // namespace
