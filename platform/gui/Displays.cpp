// SPDX-License-Identifier: GPL-3.0-or-later
#include "Displays.h"

#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QtGlobal>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>

// Probes for an X server and a Wayland compositor by connecting to them, and settles
// QT_QPA_PLATFORM by what answers. ChooseDisplay tests just the matching display when the variable
// already names xcb or a Wayland platform; when it is empty, it tries X and then Wayland and
// writes the variable itself. Qt reads it while the application object is constructed, so the
// choice must come earlier. On failure the environment stays as it was and Message holds the
// reason.
bool XServerAnswers(const std::string& Display) {
    // A null name makes xcb read DISPLAY itself.
    xcb_connection_t* c = xcb_connect(Display.empty() ? nullptr : Display.c_str(), nullptr);
    const bool answers = !xcb_connection_has_error(c);
    // xcb_connect gives an object even when it fails, and that one has to be released too.
    xcb_disconnect(c);
    return answers;
}

bool WaylandCompositorAnswers(const std::string& Display, const std::string& RuntimeDir) {
    const std::string name = Display.empty() ? "wayland-0" : Display;
    // A relative name means nothing without its directory. "wayland-1" in "/run/user/1000" gives
    // "/run/user/1000/wayland-1"; an absolute name is used as it is.
    if (name[0] != '/' && RuntimeDir.empty()) return false;
    const std::string path = name[0] == '/' ? name : RuntimeDir + "/" + name;
    sockaddr_un address{};
    // sun_path is a fixed array and the copy below includes the closing null, so a path of exactly
    // its size is already too long.
    if (path.size() >= sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    // Connecting is the whole test, with no Wayland message exchanged. A socket file left behind
    // by a compositor that has ended refuses the connection.
    const bool answers = ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(s);
    return answers;
}

namespace {
std::string Env(const char* Name) { return qEnvironmentVariable(Name).toStdString(); }

bool WaylandPluginInstalled() {
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QLatin1String("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty();
}
} // namespace

bool ChooseDisplay(std::string& Message) {
    const std::string x = Env("DISPLAY");
    const std::string wayland = Env("WAYLAND_DISPLAY");
    // An unset or empty DISPLAY counts as no answer, without an attempt to connect.
    const auto xAnswers = [&] { return !x.empty() && XServerAnswers(x); };
    // A compositor that starts the program may hand it its connection (WAYLAND_SOCKET) instead of a name.
    const auto waylandAnswers = [&] {
        // The variable's presence is enough: the handed-over connection is not touched here and
        // stays for Qt to use.
        return qEnvironmentVariableIsSet("WAYLAND_SOCKET") ||
               WaylandCompositorAnswers(wayland, Env("XDG_RUNTIME_DIR"));
    };
    // What is said is printed before the program has made its application object.
    const auto xSaid = [&] {
        return x.empty()
                   ? QCoreApplication::translate("Displays", "DISPLAY is not set").toStdString()
                   : FillIn(QCoreApplication::translate("Displays", "no X server answers at DISPLAY=%1"),
                            {x});
    };
    const auto waylandSaid = [&] {
        return wayland.empty()
                   ? QCoreApplication::translate("Displays", "no Wayland compositor answers at wayland-0")
                         .toStdString()
                   : FillIn(QCoreApplication::translate(
                                "Displays", "no Wayland compositor answers at WAYLAND_DISPLAY=%1"),
                            {wayland});
    };
    const auto noDisplay = [](const std::string& Said) {
        return FillIn(QCoreApplication::translate("Displays", "no display to show the windows on: %1"),
                      {Said});
    };

    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (chosen == "xcb") {
        if (xAnswers()) return true;
        // The text is put together inside the callback, so that its translate calls run within
        // TranslatedBeforeStart and not ahead of it.
        Message = TranslatedBeforeStart([&] { return noDisplay(xSaid()); });
        return false;
    }
    // The prefix also covers variants such as "wayland-egl".
    if (chosen.startsWith("wayland")) {
        if (waylandAnswers()) return true;
        Message = TranslatedBeforeStart([&] { return noDisplay(waylandSaid()); });
        return false;
    }
    // Other platforms, such as "offscreen", are kept without a probe, as they may need no display.
    if (!chosen.isEmpty()) return true;

    if (xAnswers()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    if (waylandAnswers()) {
        // Checked before Wayland is chosen, because Qt would end the program on a platform whose
        // plugin it can't load.
        if (!WaylandPluginInstalled()) {
            Message = TranslatedBeforeStart([] {
                return QCoreApplication::translate("Displays",
                                                   "only a Wayland display answers, and Qt's Wayland "
                                                   "platform plugin (qt6-wayland) is not installed")
                    .toStdString();
            });
            return false;
        }
        qputenv("QT_QPA_PLATFORM", "wayland");
        return true;
    }
    // Neither display answered, so the message gives both reasons, X first, in the order they were
    // tried.
    Message = TranslatedBeforeStart([&] {
        return FillIn(
            QCoreApplication::translate("Displays", "no display to show the windows on: %1, and %2"),
            {xSaid(), waylandSaid()});
    });
    return false;
}
