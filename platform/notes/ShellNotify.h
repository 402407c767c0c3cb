// SPDX-License-Identifier: GPL-3.0-or-later
// The notification area: an icon with a tip that reports mouse messages to a hidden window, over
// QSystemTrayIcon, or over a small stand-in window of our own where the desktop offers no tray.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

// Window messages ("WM_"): the first number free for a program's own, and the mouse messages the icon
// reports.
constexpr std::uint32_t WM_USER = 0x0400;
constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
constexpr std::uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr std::uint32_t WM_MBUTTONUP = 0x0208;

// What Shell_NotifyIcon is asked to do with an icon ("NIM_": add, change, remove it), and which fields of its
// NOTIFYICONDATA count ("NIF_": the message it reports with, the picture, the tip).
constexpr std::uint32_t NIM_ADD = 0;
constexpr std::uint32_t NIM_MODIFY = 1;
constexpr std::uint32_t NIM_DELETE = 2;
constexpr std::uint32_t NIF_MESSAGE = 1;
constexpr std::uint32_t NIF_ICON = 2;
constexpr std::uint32_t NIF_TIP = 4;

class QMenu;

// A hidden window: messages posted to it arrive through the event loop at its procedure.
class TMessageWindow : public QObject {
    Q_OBJECT
public:
    using TWndProc =
        std::function<std::intptr_t(std::uint32_t Msg, std::uintptr_t WParam, std::intptr_t LParam)>;
    explicit TMessageWindow(TWndProc WndProc, QObject* Parent = nullptr);
    std::intptr_t Send(std::uint32_t Msg, std::uintptr_t WParam, std::intptr_t LParam);

protected:
    bool event(QEvent* Event) override;

private:
    TWndProc FWndProc;
};

void PostMessage(TMessageWindow* Window, std::uint32_t Msg, std::uintptr_t WParam, std::intptr_t LParam);
// The default answer to a message a window does not handle.
std::intptr_t DefWindowProc(TMessageWindow* Window, std::uint32_t Msg, std::uintptr_t WParam,
                            std::intptr_t LParam);

struct NOTIFYICONDATA {
    std::uint32_t cbSize = 88;
    TMessageWindow* hWnd = nullptr;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    QIcon hIcon;
    QString szTip;
    // The menu for trays that open an item's menu themselves (StatusNotifierItem hosts show the exported
    // menu and never report the right button); other trays report it and leave the menu to the owner.
    QPointer<QMenu> Menu;
};

class TNotifyIcon;

// The icons one program shows in the notification area, by (hWnd, uID). An icon goes when its window goes,
// and every icon goes with the area.
class TNotificationArea : public QObject {
    Q_OBJECT
public:
    TNotificationArea();
    ~TNotificationArea() override;
    TNotificationArea(const TNotificationArea&) = delete;
    TNotificationArea& operator=(const TNotificationArea&) = delete;

    // Adds, changes or removes the icon of (hWnd, uID). Mouse messages over the icon are posted to hWnd as
    // uCallbackMessage with the mouse message in LParam: a click as WM_LBUTTONUP, a double click as
    // WM_LBUTTONDBLCLK, the context request as WM_RBUTTONUP. False when the icon is already there (add) or
    // not there (modify, delete).
    bool NotifyIcon(std::uint32_t Message, const NOTIFYICONDATA& Data);
    // Where the icon of (hWnd, uID) is on the screen: its place in the tray where the tray tells it, the
    // stand-in window's otherwise; empty when neither is known.
    QRect NotifyIconGetRect(const NOTIFYICONDATA& Data) const;

private:
    using TKey = std::pair<TMessageWindow*, std::uint32_t>;
    std::map<TKey, std::unique_ptr<TNotifyIcon>> FIcons;
};
