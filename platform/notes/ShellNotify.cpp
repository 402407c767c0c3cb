// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellNotify.h"

#include "DeskWindow.h"
#include "Forms.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusServiceWatcher>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

namespace {
const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class TMessageEvent : public QEvent {
public:
    TMessageEvent(std::uint32_t Msg, std::uintptr_t WParam, std::intptr_t LParam)
        : QEvent(kMessageEvent), Msg(Msg), WParam(WParam), LParam(LParam) {}
    std::uint32_t Msg;
    std::uintptr_t WParam;
    std::intptr_t LParam;
};
} // namespace

TMessageWindow::TMessageWindow(TWndProc WndProc, QObject* Parent)
    : QObject(Parent), FWndProc(std::move(WndProc)) {}

std::intptr_t TMessageWindow::Send(std::uint32_t Msg, std::uintptr_t WParam, std::intptr_t LParam) {
    return FWndProc ? FWndProc(Msg, WParam, LParam) : DefWindowProc(this, Msg, WParam, LParam);
}

bool TMessageWindow::event(QEvent* Event) {
    if (Event->type() != kMessageEvent) return QObject::event(Event);
    const auto* m = static_cast<TMessageEvent*>(Event);
    Send(m->Msg, m->WParam, m->LParam);
    return true;
}

void PostMessage(TMessageWindow* Window, std::uint32_t Msg, std::uintptr_t WParam, std::intptr_t LParam) {
    QCoreApplication::postEvent(Window, new TMessageEvent(Msg, WParam, LParam));
}

std::intptr_t DefWindowProc(TMessageWindow*, std::uint32_t, std::uintptr_t, std::intptr_t) { return 0; }

namespace {
// Whether the desktop's tray is a StatusNotifierItem host, which Qt then speaks to instead of an XEmbed tray.
bool StatusNotifierTray() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(watcher).value()) return false;
    QDBusInterface props(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
    return props.property("IsStatusNotifierHostRegistered").toBool();
}

// Qt chooses between a StatusNotifierItem and an XEmbed icon once, the first time it is asked whether there
// is a tray, and keeps to it for the program's life. The menu goes to the icon only where Qt chose the
// former, whose tray shows it itself; an XEmbed icon given the menu would pop it up on a right click itself,
// and the program's own answer to the click would open it a second time.
bool IconShowsTheMenu() {
    static const bool statusNotifier = StatusNotifierTray();
    return statusNotifier;
}

// Where no tray is, the icon sits in a small always-on-top window at the bottom right of the screen and
// answers the mouse as the tray icon would.
class TTrayStandIn : public QWidget {
public:
    explicit TTrayStandIn(std::function<void(std::uint32_t)> OnMouse)
        : QWidget(nullptr, DeskWindowFlags(true) | Qt::WindowDoesNotAcceptFocus),
          FOnMouse(std::move(OnMouse)) {
        setObjectName(QStringLiteral("TrayStandIn"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        resize(36, 36);
    }
    void SetIcon(const QIcon& Icon) {
        FIcon = Icon;
        setWindowIcon(Icon);
        update();
    }
    void SetTip(const QString& Tip) {
        setToolTip(Tip);
        setWindowTitle(Tip);
    }
    void PlaceInCorner() {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            const QRect a = s->availableGeometry();
            move(a.right() - width() - 4, a.bottom() - height() - 4);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        FillOutline(p, rect(), palette().color(QPalette::Dark));
        FIcon.paint(&p, rect().adjusted(2, 2, -2, -2));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) FOnMouse(WM_LBUTTONUP);
        if (e->button() == Qt::RightButton) FOnMouse(WM_RBUTTONUP);
        if (e->button() == Qt::MiddleButton) FOnMouse(WM_MBUTTONUP);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) FOnMouse(WM_LBUTTONDBLCLK);
        if (e->button() == Qt::RightButton) FOnMouse(WM_RBUTTONDBLCLK);
    }

private:
    std::function<void(std::uint32_t)> FOnMouse;
    QIcon FIcon;
};

} // namespace

// Tells when a tray may have come or gone, without looking again and again. An XEmbed tray announces itself
// by a message to the root window and goes with its window; a StatusNotifierItem tray comes and goes with its
// watcher on the session bus, which announces its host.
class TTrayWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit TTrayWatch(std::function<void()> Changed) : FChanged(std::move(Changed)) {
        FLater.setSingleShot(true);
        connect(&FLater, &QTimer::timeout, this, [this] { FChanged(); });
        if (auto* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
        // The bus's side is watched from the event loop: each of its three subscriptions waits for the bus
        // (3 to 6 ms of a start), which the notes need not wait for. A tray that came in between is found by
        // the look that follows.
        QTimer::singleShot(0, this, [this] {
            WatchBus();
            Later();
        });
    }
    ~TTrayWatch() override {
        if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override {
        if (Type != "xcb_generic_event_t") return false;
        // Which message or which window it was is left to Qt, which follows the tray itself: any client
        // message may be a tray's announcement and any window that goes may be the tray's, and looking once
        // more is cheap.
        const auto kind = static_cast<const xcb_generic_event_t*>(Message)->response_type & 0x7F;
        if (kind == XCB_CLIENT_MESSAGE || kind == XCB_DESTROY_NOTIFY) Later();
        return false;
    }

public slots:
    // Once the events that came with the change have been handled, and once for many.
    void Later() {
        if (!FLater.isActive()) FLater.start(0);
    }

private:
    void WatchBus() {
        const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        FWatcher = new QDBusServiceWatcher(watcher, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(FWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &TTrayWatch::Later);
        for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
            bus.connect(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, QLatin1String(signal),
                        this, SLOT(Later()));
    }

    const std::function<void()> FChanged;
    QTimer FLater;
    QDBusServiceWatcher* FWatcher = nullptr;
};

class TNotifyIcon : public QObject {
public:
    explicit TNotifyIcon(const NOTIFYICONDATA& Data) : FData(Data), FWatch([this] { Place(); }) {
        // The tray may come later than we do (at login a program often starts before the panel) or go away:
        // the icon moves between tray and stand-in when it does.
        Place();
    }
    ~TNotifyIcon() override {
        delete FTray;
        delete FStandIn;
    }
    // A change carries only what its flags name; the rest stays as it was.
    void Modify(const NOTIFYICONDATA& Data) {
        if (Data.uFlags & NIF_MESSAGE) FData.uCallbackMessage = Data.uCallbackMessage;
        if (Data.uFlags & NIF_ICON) FData.hIcon = Data.hIcon;
        if (Data.uFlags & NIF_TIP) FData.szTip = Data.szTip;
        FData.uFlags |= Data.uFlags;
        FData.Menu = Data.Menu;
        Apply();
    }

    QRect Rect() const {
        if (FTray) return FTray->geometry();
        if (FStandIn && FStandIn->isVisible()) return FStandIn->frameGeometry();
        return {};
    }

private:
    void Mouse(std::uint32_t MouseMessage) {
        if ((FData.uFlags & NIF_MESSAGE) && FData.hWnd)
            PostMessage(FData.hWnd, FData.uCallbackMessage, FData.uID,
                        static_cast<std::intptr_t>(MouseMessage));
    }

    void Place() {
        const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
        // Asked right after Qt first asks, so that both see the same tray.
        IconShowsTheMenu();
        if (tray && !FTray) {
            FTray = new QSystemTrayIcon();
            connect(FTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
                switch (r) {
                case QSystemTrayIcon::Trigger: Mouse(WM_LBUTTONUP); break;
                case QSystemTrayIcon::DoubleClick: Mouse(WM_LBUTTONDBLCLK); break;
                case QSystemTrayIcon::Context: Mouse(WM_RBUTTONUP); break;
                case QSystemTrayIcon::MiddleClick: Mouse(WM_MBUTTONUP); break;
                default: break;
                }
            });
            Apply();
            delete FStandIn;
            FStandIn = nullptr;
        } else if (!tray && !FStandIn) {
            delete FTray;
            FTray = nullptr;
            FStandIn = new TTrayStandIn([this](std::uint32_t m) { Mouse(m); });
            Apply();
            FStandIn->PlaceInCorner();
            ShowDeskWindow(FStandIn);
        }
    }

    void Apply() {
        const QIcon icon = (FData.uFlags & NIF_ICON) ? FData.hIcon : QIcon();
        const QString tip = (FData.uFlags & NIF_TIP) ? FData.szTip : QString();
        if (FTray) {
            FTray->setIcon(icon);
            FTray->setToolTip(tip);
            FTray->setContextMenu(IconShowsTheMenu() ? FData.Menu.data() : nullptr);
            // A tray shows nothing for an icon without a picture: it goes in once the picture is there.
            FTray->setVisible(!icon.isNull());
        }
        if (FStandIn) {
            FStandIn->SetIcon(icon);
            FStandIn->SetTip(tip);
        }
    }

    NOTIFYICONDATA FData;
    TTrayWatch FWatch;
    QSystemTrayIcon* FTray = nullptr;
    TTrayStandIn* FStandIn = nullptr;
};

TNotificationArea::TNotificationArea() = default;
TNotificationArea::~TNotificationArea() = default;

bool TNotificationArea::NotifyIcon(std::uint32_t Message, const NOTIFYICONDATA& Data) {
    const TKey key{Data.hWnd, Data.uID};
    const auto it = FIcons.find(key);
    switch (Message) {
    case NIM_ADD: {
        if (it != FIcons.end() || !Data.hWnd) return false;
        FIcons.emplace(key, std::make_unique<TNotifyIcon>(Data));
        // An icon whose window goes away goes with it; the connection ends with the area.
        connect(Data.hWnd, &QObject::destroyed, this, [this, key] { FIcons.erase(key); });
        return true;
    }
    case NIM_MODIFY:
        if (it == FIcons.end()) return false;
        it->second->Modify(Data);
        return true;
    case NIM_DELETE:
        if (it == FIcons.end()) return false;
        FIcons.erase(it);
        return true;
    default: return false;
    }
}

QRect TNotificationArea::NotifyIconGetRect(const NOTIFYICONDATA& Data) const {
    const auto it = FIcons.find({Data.hWnd, Data.uID});
    return it == FIcons.end() ? QRect() : it->second->Rect();
}

#include "ShellNotify.moc"
