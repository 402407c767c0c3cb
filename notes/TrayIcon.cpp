// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrayIcon.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>

#include <memory>

// Keeps one tray icon in step with its settings and turns the shell's messages into callbacks.
// Setters store a value, FillIconData copies the fields into FIconData, and Notify hands that
// record to the shell through FApi. Mouse messages come back through FWindow to WndProc, which
// calls the handlers or opens the menu. Desktop supplies the real FApi, whose two icon functions
// share one notification area.
TShellApi TShellApi::Desktop() {
    TShellApi api;
    auto area = std::make_shared<TNotificationArea>();
    api.NotifyIcon = [area](std::uint32_t Message, const NOTIFYICONDATA& Data) {
        return area->NotifyIcon(Message, Data);
    };
    api.GetCursorPos = [] { return QCursor::pos(); };
    // A menu opened from the tray grabs pointer and keyboard itself, and closes when the user clicks
    // elsewhere; no window has to be brought forward for that.
    api.SetForegroundWindow = [] {};
    api.ProcessMessages = [] { QCoreApplication::processEvents(); };
    api.Popup = [](QMenu* Menu, QPoint At) { Menu->exec(At); };
    api.NotifyIconGetRect = [area](const NOTIFYICONDATA& Data) { return area->NotifyIconGetRect(Data); };
    return api;
}

TTrayIcon::TTrayIcon(QObject* Owner, TShellApi Api) : QObject(Owner), FApi(std::move(Api)) {
    FWindow = new TMessageWindow(
        [this](std::uint32_t m, std::uintptr_t w, std::intptr_t l) { return WndProc(m, w, l); }, this);
}

TTrayIcon::~TTrayIcon() {
    if (FActive) DeleteIcon();
}

void TTrayIcon::SetActive(bool Value) {
    if (Value == FActive) return;
    FActive = Value;
    if (Value)
        AddIcon();
    else
        DeleteIcon();
}

void TTrayIcon::SetShowDesigning(bool) {}

void TTrayIcon::SetIcon(const QIcon& Value) {
    // Compares addresses, not pictures: only passing the icon's own Icon() back is skipped.
    if (&Value == &FIcon) return;
    FIcon = Value;
    ModifyIcon();
}

void TTrayIcon::SetToolTip(const QString& Value) {
    QString tip = Value;
    if (tip.size() > MaxToolTip) {
        tip.truncate(MaxToolTip);
        // The cut may split a surrogate pair: with a pair at indexes 61 and 62, truncating to 62
        // leaves its first half, so the tip ends at 61 units.
        if (tip.back().isHighSurrogate()) tip.chop(1);
    }
    FToolTip = tip;
    ModifyIcon();
}

void TTrayIcon::FillIconData() {
    FIconData.cbSize = 88;
    FIconData.hWnd = FWindow;
    FIconData.uID = 0;
    FIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    FIconData.uCallbackMessage = WM_TRAYCALLBACK;
    FIconData.hIcon = FIcon;
    FIconData.szTip = FToolTip;
    FIconData.Menu = PopupMenu;
}

bool TTrayIcon::AddIcon() {
    FillIconData();
    const bool ok = Notify(NIM_ADD);
    // Some trays show an icon added without a tip with none at all until it is set again.
    if (FToolTip.isEmpty()) PostMessage(FWindow, WM_TRAYREFRESH, 0, 0);
    return ok;
}

bool TTrayIcon::ModifyIcon() {
    FillIconData();
    // FIconData is already refreshed here, so IconData() is current even while no icon is shown;
    // there is just nothing to send.
    if (!FActive) return true;
    return Notify(NIM_MODIFY);
}

QRect TTrayIcon::IconRect() const {
    return FActive && FApi.NotifyIconGetRect ? FApi.NotifyIconGetRect(FIconData) : QRect();
}

bool TTrayIcon::DeleteIcon() { return Notify(NIM_DELETE); }

bool TTrayIcon::Notify(std::uint32_t Message) {
    return FApi.NotifyIcon && FApi.NotifyIcon(Message, FIconData);
}

void TTrayIcon::DoRightClick() {
    // Read before pending events run and the menu opens, since the pointer may move meanwhile; the
    // menu and OnRightClick get the same point.
    const QPoint at = FApi.GetCursorPos();
    if (PopupMenu) {
        FApi.SetForegroundWindow();
        FApi.ProcessMessages();
        FApi.Popup(PopupMenu, at);
    }
    // Runs with or without a menu; with the desktop's Popup, only after the menu has closed.
    if (OnRightClick) OnRightClick(this, Qt::RightButton, Qt::NoModifier, at.x(), at.y());
}

std::intptr_t TTrayIcon::WndProc(std::uint32_t Msg, std::uintptr_t WParam, std::intptr_t LParam) {
    switch (Msg) {
    // Setting the unchanged tip again is what sends NIM_MODIFY, provided the icon is still active.
    case WM_TRAYREFRESH: SetToolTip(FToolTip); return 0;
    case WM_TRAYCALLBACK:
        switch (static_cast<std::uint32_t>(LParam)) {
        case WM_LBUTTONUP:
            if (OnClick) OnClick(this);
            break;
        case WM_LBUTTONDBLCLK:
            if (OnDblClick) OnDblClick(this);
            break;
        case WM_RBUTTONUP: DoRightClick(); break;
        default: break;
        }
        return 0;
    default: return DefWindowProc(FWindow, Msg, WParam, LParam);
    }
}
