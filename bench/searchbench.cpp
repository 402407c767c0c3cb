// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the installer's search over one tree as the installer does, inside a GUI application with the
// desktop message processing after every entry, and prints the number of files found.
//
//   searchbench TREE NAME [--list] [--latency]
//
// --list prints the paths found; --latency reports on stderr the longest time the event loop went without
// handling a due timer during the walk.
#include "setup1.h"
#include "uSearch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    QStringList plain;
    bool list = false, latency = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--list"))
            list = true;
        else if (args[i] == QLatin1String("--latency"))
            latency = true;
        else
            plain << args[i];
    }
    if (plain.size() != 2) {
        std::fprintf(stderr, "usage: searchbench TREE NAME [--list] [--latency]\n");
        return 2;
    }

    QTimer tick;
    QElapsedTimer sinceTick;
    qint64 longest = 0, ticks = 0;
    if (latency) {
        tick.setInterval(1);
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.nsecsElapsed());
            sinceTick.restart();
            ++ticks;
        });
        tick.start();
        sinceTick.start();
    }
    QElapsedTimer walkTime;
    walkTime.start();
    std::vector<std::string> found;
    SearchFolder(plain[0].toStdString(), plain[1].toStdString(), found, DesktopSearchHooks());
    const qint64 walked = walkTime.nsecsElapsed();
    if (latency) {
        longest = std::max(longest, sinceTick.nsecsElapsed());
        std::fprintf(stderr, "walk %.1f ms, events handled %lld times, longest gap %.2f ms\n", walked / 1e6,
                     static_cast<long long>(ticks), longest / 1e6);
    }
    if (list)
        for (const std::string& p : found)
            std::printf("%s\n", p.c_str());
    std::printf("%zu\n", found.size());
    return 0;
}
