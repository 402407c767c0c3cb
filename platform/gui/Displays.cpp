#include "Displays.h"

#include <QDir>
#include <QLibraryInfo>
#include <QtGlobal>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>

bool XServerAnswers(const std::string& Display) {
    xcb_connection_t* c = xcb_connect(Display.empty() ? nullptr : Display.c_str(), nullptr);
    const bool answers = !xcb_connection_has_error(c);
    xcb_disconnect(c);
    return answers;
}

bool WaylandCompositorAnswers(const std::string& Display, const std::string& RuntimeDir) {
    const std::string name = Display.empty() ? "wayland-0" : Display;
    if (name[0] != '/' && RuntimeDir.empty()) return false;
    const std::string path = name[0] == '/' ? name : RuntimeDir + "/" + name;
    sockaddr_un address{};
    if (path.size() >= sizeof(address.sun_path)) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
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
    const auto xAnswers = [&] { return !x.empty() && XServerAnswers(x); };
    // A compositor that starts the program may hand it its connection (WAYLAND_SOCKET) instead of a name.
    const auto waylandAnswers = [&] {
        return qEnvironmentVariableIsSet("WAYLAND_SOCKET") ||
               WaylandCompositorAnswers(wayland, Env("XDG_RUNTIME_DIR"));
    };
    const std::string xSaid = x.empty() ? "DISPLAY is not set" : "no X server answers at DISPLAY=" + x;
    const std::string waylandSaid =
        "no Wayland compositor answers at " + (wayland.empty() ? "wayland-0" : "WAYLAND_DISPLAY=" + wayland);

    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (chosen == "xcb") {
        if (xAnswers()) return true;
        Message = "no display to show the windows on: " + xSaid;
        return false;
    }
    if (chosen.startsWith("wayland")) {
        if (waylandAnswers()) return true;
        Message = "no display to show the windows on: " + waylandSaid;
        return false;
    }
    if (!chosen.isEmpty()) return true;

    if (xAnswers()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    if (waylandAnswers()) {
        if (!WaylandPluginInstalled()) {
            Message = "only a Wayland display answers, and Qt's Wayland platform plugin (qt6-wayland) is not "
                      "installed";
            return false;
        }
        qputenv("QT_QPA_PLATFORM", "wayland");
        return true;
    }
    Message = "no display to show the windows on: " + xSaid + ", and " + waylandSaid;
    return false;
}
