// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon in the notification area: its picture and tip, and the mouse over it turned into
// events: a click, a double click, and a right click that opens the popup menu at the pointer.
#pragma once

#include "ShellNotify.h"

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class QMenu;

// What the icon needs of the desktop; tests put recording stand-ins in its place.
struct TShellApi {
    // Adds, changes or removes an icon (TNotificationArea::NotifyIcon); unset: there is no notification area.
    std::function<bool(std::uint32_t, const NOTIFYICONDATA&)> NotifyIcon;
    std::function<QPoint()> GetCursorPos;
    std::function<void()> SetForegroundWindow;
    std::function<void()> ProcessMessages;
    // Shows the menu with its left edge at the point and returns when it is closed.
    std::function<void(QMenu*, QPoint)> Popup;
    // Where the icon is on the screen (TNotificationArea::NotifyIconGetRect); unset: nowhere known.
    std::function<QRect(const NOTIFYICONDATA&)> NotifyIconGetRect;

    // The desktop's: a notification area of its own, shared by the copies of this value and gone with the
    // last of them.
    static TShellApi Desktop();
};

class TTrayIcon : public QObject {
    Q_OBJECT
public:
    // The longest tip, in characters.
    static constexpr int MaxToolTip = 62;
    static constexpr std::uint32_t WM_TRAYCALLBACK = WM_USER + 1;
    static constexpr std::uint32_t WM_TRAYREFRESH = WM_USER + 2;

    explicit TTrayIcon(QObject* Owner, TShellApi Api = TShellApi::Desktop());
    ~TTrayIcon() override;

    bool Active() const { return FActive; }
    void SetActive(bool Value);
    // Only a form designer shows the icon by this; a running program ignores it.
    bool ShowDesigning() const { return FShowDesigning; }
    void SetShowDesigning(bool Value);
    const QIcon& Icon() const { return FIcon; }
    void SetIcon(const QIcon& Value);
    const QString& ToolTip() const { return FToolTip; }
    void SetToolTip(const QString& Value);

    std::function<void(TTrayIcon* Sender)> OnClick;
    std::function<void(TTrayIcon* Sender)> OnDblClick;
    std::function<void(TTrayIcon* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>
        OnRightClick;
    // Opened by the right button; it may go before the icon.
    QPointer<QMenu> PopupMenu;

    // The hidden window that the shell reports to.
    TMessageWindow* Window() const { return FWindow; }
    const NOTIFYICONDATA& IconData() const { return FIconData; }
    // Where the icon is on the screen; empty when the desktop does not tell.
    QRect IconRect() const;

private:
    void FillIconData();
    bool AddIcon();
    bool ModifyIcon();
    bool DeleteIcon();
    bool Notify(std::uint32_t Message);
    void DoRightClick();
    std::intptr_t WndProc(std::uint32_t Msg, std::uintptr_t WParam, std::intptr_t LParam);

    NOTIFYICONDATA FIconData;
    QIcon FIcon;
    QString FToolTip;
    TMessageWindow* FWindow;
    bool FActive = false;
    bool FShowDesigning = false;
    TShellApi FApi;
};
