// Driving the programs under test on a virtual display: waiting, finding windows, clicking, screenshots.
#pragma once

#include "WaitFor.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <optional>

namespace {
// Runs a command to its end and gives its output.
QString RunTool(const QString& Program, const QStringList& Args) {
    QProcess p;
    p.start(Program, Args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

struct TWindow {
    QString Id;
    QRect Geometry;
};

// The visible windows whose title matches Pattern; with Field "--class", whose class does.
QList<TWindow> Windows(const QString& Pattern, const QString& Field = "--name") {
    QList<TWindow> found;
    const QString ids = RunTool("xdotool", {"search", "--onlyvisible", Field, Pattern});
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
std::optional<TWindow> WaitForWindow(const QString& Pattern, const std::function<bool(const TWindow&)>& Fits,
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
std::optional<TWindow> WaitForWindow(const QString& Pattern, const std::function<bool(QSize)>& Fits,
                                     int TimeoutMs, const QString& Field = "--name") {
    return WaitForWindow(
        Pattern, [&](const TWindow& w) { return Fits(w.Geometry.size()); }, TimeoutMs, Field);
}

[[maybe_unused]] bool SmallIcon(QSize s) {
    return s.width() >= 16 && s.height() >= 16 && s.width() <= 64 && s.height() <= 64;
}

void Click(QPoint At, int Button, int Times = 1) {
    RunTool("xdotool", {"mousemove", QString::number(At.x()), QString::number(At.y()), "click", "--repeat",
                        QString::number(Times), "--delay", "80", QString::number(Button)});
}

// A screenshot for a person to look at, when MEMLETS_SHOTS names a folder.
void Shot(const QString& Name) {
    const QString dir = qEnvironmentVariable("MEMLETS_SHOTS");
    if (!dir.isEmpty()) RunTool("import", {"-window", "root", dir + "/" + Name + ".png"});
}

} // namespace
