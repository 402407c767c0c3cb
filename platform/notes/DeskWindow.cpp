// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeskWindow.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// The display's connection where the program runs on X11, or null.
xcb_connection_t* X11Connection() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* C) { return xcb_setup_roots_iterator(xcb_get_setup(C)).data->root; }

xcb_atom_t Atom(xcb_connection_t* C, const char* Name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        C, xcb_intern_atom(C, 0, static_cast<std::uint16_t>(std::strlen(Name)), Name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The atoms a desk window needs, interned once for the program's one connection.
struct TAtoms {
    xcb_atom_t State;
    // The states that keep a window out of the task bar, the pager and (KWin's own) the window switcher.
    std::vector<xcb_atom_t> Skip;
    xcb_atom_t Manager;
    xcb_atom_t WindowManagerSelection;
    xcb_atom_t WmState;
};

const TAtoms& Atoms(xcb_connection_t* C) {
    static const TAtoms atoms{
        Atom(C, "_NET_WM_STATE"),
        {Atom(C, "_NET_WM_STATE_SKIP_TASKBAR"), Atom(C, "_NET_WM_STATE_SKIP_PAGER"),
         Atom(C, "_KDE_NET_WM_STATE_SKIP_SWITCHER")},
        Atom(C, "MANAGER"),
        Atom(C, "WM_S0"),
        Atom(C, "WM_STATE"),
    };
    return atoms;
}

// Gives Window, before it is mapped, the states that keep it out of the task bar, pager and switcher. A
// window manager removes the state of a window that is withdrawn (hidden): this is done before every showing.
// Qt adds its own states (on top) to them as it maps the window.
void SetStatesBeforeMap(xcb_connection_t* C, xcb_window_t Window) {
    const TAtoms& a = Atoms(C);
    xcb_change_property(C, XCB_PROP_MODE_REPLACE, Window, a.State, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(a.Skip.size()), a.Skip.data());
}

// Asks the window manager to add those states to Window, which is mapped.
void AddStatesToMapped(xcb_connection_t* C, xcb_window_t Window) {
    const TAtoms& a = Atoms(C);
    for (const xcb_atom_t state : a.Skip) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = Window;
        e.type = a.State;
        e.data.data32[0] = 1; // _NET_WM_STATE_ADD
        e.data.data32[1] = state;
        e.data.data32[3] = 1; // from a normal program
        xcb_send_event(C, 0, Root(C),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
    }
    xcb_flush(C);
}

// When a window manager last announced that it takes over the screen, or a screen came, went or changed
// its size (window managers move windows then by rules of their own); invalid while nothing did.
QElapsedTimer& LastDesktopChange() {
    static QElapsedTimer changed;
    return changed;
}

void WatchScreens() {
    static const bool watching = [] {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!app) return false;
        const auto changed = [] { LastDesktopChange().start(); };
        const auto watch = [changed](QScreen* Screen) {
            QObject::connect(Screen, &QScreen::geometryChanged, Screen, changed);
        };
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
        QObject::connect(app, &QGuiApplication::screenAdded, app, [changed, watch](QScreen* Screen) {
            watch(Screen);
            changed();
        });
        QObject::connect(app, &QGuiApplication::screenRemoved, app, changed);
        return true;
    }();
    Q_UNUSED(watching);
}

// A window manager that starts while a program maps its windows, as at login, can lose their map requests:
// openbox drops those that come while it starts up, and the windows stay unmapped, managed by nobody. So for
// a few seconds after a desk window is shown, and after a window manager announces that it takes over the
// screen (ICCCM's MANAGER message for the WM_S0 selection), a desk window that should show and is neither
// mapped nor managed asks to be mapped again.
class TMapWatch : public QObject, public QAbstractNativeEventFilter {
public:
    explicit TMapWatch(xcb_connection_t* C) : FConnection(C), FAtoms(Atoms(C)) {
        FCheck.setInterval(500);
        connect(&FCheck, &QTimer::timeout, this, &TMapWatch::MapLostWindows);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TMapWatch() override {
        if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    }

    void Watch(QWidget* Window) {
        if (!FWindows.contains(Window)) FWindows.push_back(Window);
        Start();
    }

    bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override {
        if (Type != "xcb_generic_event_t") return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(Message);
        if ((e->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
        if (m->type == FAtoms.Manager && m->data.data32[1] == FAtoms.WindowManagerSelection) {
            LastDesktopChange().start();
            Start();
        }
        return false;
    }

private:
    void Start() {
        FChecksLeft = 10;
        if (!FCheck.isActive()) FCheck.start();
    }

    void MapLostWindows() {
        FWindows.removeAll(nullptr);
        // The windows that should show and have not been shown for a while; their state is asked for all at
        // once, in one round trip.
        struct TAsked {
            xcb_window_t Id;
            xcb_get_window_attributes_cookie_t Attributes;
            xcb_get_property_cookie_t State;
        };
        std::vector<TAsked> asked;
        bool waiting = false;
        for (const QPointer<QWidget>& window : FWindows) {
            // Qt marks a window mapped once the display shows it.
            if (!window->isVisible() || window->testAttribute(Qt::WA_Mapped) || !window->windowHandle()) {
                FWaited.remove(window);
                continue;
            }
            waiting = true;
            // A window manager busy with many windows maps them late: each is asked again twice at most.
            const int waited = ++FWaited[window];
            if (waited != 2 && waited != 6) continue;
            const auto id = static_cast<xcb_window_t>(window->windowHandle()->winId());
            asked.push_back({id, xcb_get_window_attributes(FConnection, id),
                             xcb_get_property(FConnection, 0, id, FAtoms.WmState, FAtoms.WmState, 0, 2)});
        }
        for (const TAsked& a : asked) {
            xcb_get_window_attributes_reply_t* attributes =
                xcb_get_window_attributes_reply(FConnection, a.Attributes, nullptr);
            xcb_get_property_reply_t* state = xcb_get_property_reply(FConnection, a.State, nullptr);
            // A window manager keeps some of the windows it manages unmapped (another desktop, iconified).
            const bool lost = attributes && attributes->map_state == XCB_MAP_STATE_UNMAPPED &&
                              !(state && state->value_len > 0);
            std::free(attributes);
            std::free(state);
            if (lost) xcb_map_window(FConnection, a.Id);
        }
        xcb_flush(FConnection);
        if (!waiting || --FChecksLeft <= 0) {
            FCheck.stop();
            FWaited.clear();
        }
    }

    xcb_connection_t* const FConnection;
    const TAtoms& FAtoms;
    QList<QPointer<QWidget>> FWindows;
    // How many checks each window that should show has waited unmapped.
    QHash<QWidget*, int> FWaited;
    QTimer FCheck;
    int FChecksLeft = 0;
};

void WatchMapping(xcb_connection_t* C, QWidget* Window) {
    static TMapWatch* watch = [C] {
        auto* w = new TMapWatch(C);
        // It goes with the application, which owns the connection.
        w->setParent(QCoreApplication::instance());
        return w;
    }();
    watch->Watch(Window);
}
} // namespace

Qt::WindowFlags DeskWindowFlags(bool OnTop) {
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    flags.setFlag(Qt::WindowStaysOnTopHint, OnTop);
    return flags;
}

void ShowDeskWindow(QWidget* Window) {
    WatchScreens();
    xcb_connection_t* c = X11Connection();
    if (!c || Window->isVisible()) return Window->show();
    Window->winId();
    QWindow* native = Window->windowHandle();
    const xcb_window_t before = static_cast<xcb_window_t>(native->winId());
    SetStatesBeforeMap(c, before);
    Window->show();
    // Qt makes a new native window at this showing when the window's stacking changed while it was hidden;
    // the new one is mapped without the states.
    if (const auto now = static_cast<xcb_window_t>(native->winId()); now != before) AddStatesToMapped(c, now);
    WatchMapping(c, Window);
}

bool WindowPlacesKnown() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

bool DesktopSettled(int Seconds) {
    return !LastDesktopChange().isValid() || LastDesktopChange().hasExpired(Seconds * 1000);
}
