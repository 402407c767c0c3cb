// SPDX-License-Identifier: GPL-3.0-or-later
// Driving the programs under test on a virtual display: waiting, finding windows, clicking, screenshots.
#pragma once

#include "WaitFor.h"
#include "WindowBus.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {
// Runs a command to its end and gives its output.
[[maybe_unused]] QString RunTool(const QString& Program, const QStringList& Args) {
    QProcess p;
    p.start(Program, Args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

struct TWindow {
    QString Id;
    QRect Geometry;
};

// The role of the X window Id (WM_WINDOW_ROLE): "memlet" for a note, whose title is its caption. Display: an
// X display other than DISPLAY.
[[maybe_unused]] QString WindowRole(const QString& Id, const QString& Display = {}) {
    QStringList args;
    if (!Display.isEmpty()) args << "-display" << Display;
    const QString said = RunTool("xprop", args << "-id" << Id << "WM_WINDOW_ROLE");
    const qsizetype quote = said.indexOf('"');
    return quote < 0 ? QString() : said.mid(quote + 1).chopped(1);
}

// The windows of the program (those of class Memlets), mapped or not, whose role matches Pattern.
[[maybe_unused]] QStringList WindowsOfRole(const QString& Pattern, const QStringList& Search = {},
                                           const QString& Display = {}) {
    QStringList found;
    QProcess xdotool;
    if (!Display.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", Display);
        xdotool.setProcessEnvironment(env);
    }
    xdotool.start("xdotool", QStringList{"search"} + Search + QStringList{"--class", "^Memlets$"});
    xdotool.waitForFinished(10000);
    const QRegularExpression role(Pattern);
    for (const QString& id :
         QString::fromUtf8(xdotool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        if (role.match(WindowRole(id, Display)).hasMatch()) found << id;
    return found;
}

// The visible windows whose title matches Pattern; with Field "--class", whose class does; with "--role",
// the program's windows whose role does (a note's is "memlet").
[[maybe_unused]] QList<TWindow> Windows(const QString& Pattern, const QString& Field = "--name") {
    QList<TWindow> found;
    const QString ids = Field == "--role" ? WindowsOfRole(Pattern, {"--onlyvisible"}).join('\n')
                                          : RunTool("xdotool", {"search", "--onlyvisible", Field, Pattern});
    for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
        QMap<QString, int> v;
        for (const QString& line : RunTool("xdotool", {"getwindowgeometry", "--shell", id}).split('\n')) {
            const auto kv = line.split('=');
            if (kv.size() == 2) v[kv[0]] = kv[1].toInt();
        }
        found.push_back({id, QRect(v["X"], v["Y"], v["WIDTH"], v["HEIGHT"])});
    }
    return found;
}

// The first visible window matching Pattern that passes Fits, waited for up to TimeoutMs.
[[maybe_unused]] std::optional<TWindow> WaitForWindow(const QString& Pattern,
                                                      const std::function<bool(const TWindow&)>& Fits,
                                                      int TimeoutMs, const QString& Field = "--name") {
    std::optional<TWindow> hit;
    WaitFor(
        [&] {
            for (const TWindow& w : Windows(Pattern, Field))
                if (Fits(w)) return (hit = w), true;
            return false;
        },
        TimeoutMs);
    return hit;
}

// The same, for a window whose size passes Fits.
[[maybe_unused]] std::optional<TWindow> WaitForWindow(const QString& Pattern,
                                                      const std::function<bool(QSize)>& Fits, int TimeoutMs,
                                                      const QString& Field = "--name") {
    return WaitForWindow(
        Pattern, [&](const TWindow& w) { return Fits(w.Geometry.size()); }, TimeoutMs, Field);
}

[[maybe_unused]] bool SmallIcon(QSize s) {
    return s.width() >= 16 && s.height() >= 16 && s.width() <= 64 && s.height() <= 64;
}

[[maybe_unused]] void Click(QPoint At, int Button, int Times = 1) {
    RunTool("xdotool", {"mousemove", QString::number(At.x()), QString::number(At.y()), "click", "--repeat",
                        QString::number(Times), "--delay", "80", QString::number(Button)});
}

// A screenshot for a person to look at, when MEMLETS_SHOTS names a folder.
[[maybe_unused]] void Shot(const QString& Name) {
    const QString dir = qEnvironmentVariable("MEMLETS_SHOTS");
    if (!dir.isEmpty()) RunTool("import", {"-window", "root", dir + "/" + Name + ".png"});
}

[[maybe_unused]] void WriteFile(const QString& Path, const QByteArray& Bytes) {
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << Path.toStdString();
    f.write(Bytes);
}
// The bytes of a file; empty when it cannot be read.
[[maybe_unused]] QByteArray ReadFile(const QString& Path) {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Memlets copied from Built into a folder of its own, where it keeps its store beside itself, as a copy that
// MemletsSetup installs does.
[[maybe_unused]] void CopyMemlets(const QString& Built, const QString& Program) {
    ASSERT_TRUE(QFile::copy(Built, Program)) << Program.toStdString();
    QFile::setPermissions(Program, QFile::permissions(Program) | QFileDevice::ExeOwner);
}

// Starts Program in Process and waits until it answers on the session bus.
[[maybe_unused]] void LaunchMemlets(QProcess& Process, const QString& Program) {
    Process.setProgram(Program);
    Process.setProcessChannelMode(QProcess::ForwardedChannels);
    Process.start();
    ASSERT_TRUE(Process.waitForStarted(5000));
    ASSERT_TRUE(
        WaitFor([] { return FindWindow(QStringLiteral("TfrmMain"), QStringLiteral("Memlets")); }, 20000))
        << "Memlets never appeared on the session bus";
}

// The windows of the screen from the bottom to the top, as the window manager stacks them.
[[maybe_unused]] QStringList Stacking() {
    const QString list = RunTool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}).section('#', 1);
    QStringList ids;
    for (const QString& id : list.split(',', Qt::SkipEmptyParts))
        ids << QString::number(id.trimmed().toULong(nullptr, 16));
    return ids;
}

// A StatusNotifierItem tray, as KDE Plasma and GNOME's AppIndicator extension offer one: its watcher on the
// session bus and a host that shows the items. Both end with it.
class TStatusNotifierTray {
public:
    ~TStatusNotifierTray() { Stop(); }

    // False when no watcher and host are installed.
    bool Start() {
        if (QStandardPaths::findExecutable("status-notifier-watcher").isEmpty() ||
            QStandardPaths::findExecutable("gtk-sni-tray-standalone").isEmpty())
            return false;
        FWatcher.start("status-notifier-watcher", {});
        EXPECT_TRUE(WaitFor(
            [] {
                return !RunTool("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                              "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                              "string:org.kde.StatusNotifierWatcher"})
                            .contains("false");
            },
            10000));
        // The host's panel reserves its strip of the screen through X11, also on a Wayland desktop.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("GDK_BACKEND", "x11");
        FHost.setProcessEnvironment(env);
        FHost.start("gtk-sni-tray-standalone", {"--bottom"});
        EXPECT_TRUE(WaitFor([] { return WatcherProperty("IsStatusNotifierHostRegistered").contains("true"); },
                            10000));
        return true;
    }
    void Stop() {
        for (QProcess* p : {&FHost, &FWatcher}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->kill();
            p->waitForFinished(3000);
        }
    }

    static QString WatcherProperty(const char* Name) {
        return RunTool("dbus-send", {"--session", "--print-reply", "--dest=org.kde.StatusNotifierWatcher",
                                     "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
                                     "string:org.kde.StatusNotifierWatcher", QString("string:") + Name});
    }
    // The bus name of the program's item, once it has registered with the tray.
    static QString Item() {
        QString item;
        WaitFor(
            [&] {
                const QString out = WatcherProperty("RegisteredStatusNotifierItems");
                const int at = out.indexOf("string \"");
                if (at < 0) return false;
                item = out.mid(at + 8).section('"', 0, 0).section('/', 0, 0);
                return !item.isEmpty();
            },
            15000);
        return item;
    }
    // The item's menu as the tray reads it.
    static QString MenuLayout(const QString& Item) {
        return RunTool("dbus-send",
                       {"--session", "--print-reply", "--dest=" + Item, "/MenuBar",
                        "com.canonical.dbusmenu.GetLayout", "int32:0", "int32:-1", "array:string:"});
    }
    // The id of the first item of Layout with Caption, or -1.
    static int MenuId(const QString& Layout, const QString& Caption) {
        int lastId = -1;
        for (const QString& line : Layout.split('\n')) {
            const QString t = line.trimmed();
            if (t.startsWith("int32 ")) lastId = t.mid(6).toInt();
            if (t.startsWith("variant") && t.endsWith("string \"" + Caption + "\"")) return lastId;
        }
        return -1;
    }
    // Clicks a menu item as the tray does.
    static void Click(const QString& Item, int Id) {
        RunTool("dbus-send",
                {"--session", "--print-reply", "--dest=" + Item, "/MenuBar", "com.canonical.dbusmenu.Event",
                 QString("int32:%1").arg(Id), "string:clicked", "variant:int32:0", "uint32:0"});
    }

private:
    QProcess FWatcher;
    QProcess FHost;
};

} // namespace
