// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's floor: a bare Qt program that shows one frameless window for each line of a places file
// ("X Y WIDTH HEIGHT") and a tray icon. Each window shows what a note of the bench shows, four lines of text
// on a plain colour, drawn with QPainter: a note program pays for the toolkit's text too. The windows are
// made as a note's window is (a frameless top-level window above the others, out of the task bar and pager,
// shown without being activated), so that a window manager treats them the same way.
//
//   qtfloor PLACES
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTextStream>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include "XcbAtom.h"

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {
// A window that shows its text, and nothing else.
class TTextWindow : public QWidget {
public:
    explicit TTextWindow(QString Text)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
          FText(std::move(Text)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(255, 238, 153));
        painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         FText);
    }

private:
    QString FText;
};
} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc < 2) {
        std::fprintf(stderr, "usage: qtfloor PLACES\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "qtfloor: cannot read %s\n", argv[1]);
        return 2;
    }
    // SIGTERM ends the program through its event loop, as a desktop program ends.
    for (int Signal : {SIGTERM, SIGINT})
        std::signal(Signal, [](int) { QCoreApplication::quit(); });

    QPixmap pixmap(22, 22);
    pixmap.fill(QColor(255, 238, 153));
    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.show();

    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    std::vector<xcb_atom_t> states;
    xcb_atom_t stateAtom = XCB_ATOM_NONE;
    if (c) {
        stateAtom = InternAtom(c, "_NET_WM_STATE");
        states = {InternAtom(c, "_NET_WM_STATE_SKIP_TASKBAR"), InternAtom(c, "_NET_WM_STATE_SKIP_PAGER")};
    }
    std::vector<std::unique_ptr<TTextWindow>> windows;
    QTextStream in(&file);
    int number = 0;
    for (int x, y, w, h; (in >> x >> y >> w >> h).status() == QTextStream::Ok;) {
        auto window = std::make_unique<TTextWindow>(
            QStringLiteral("Note %1\nsome text on its second line\na third line\nand the fourth one")
                .arg(++number));
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->setGeometry(x, y, w, h);
        if (c) {
            window->winId();
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                                stateAtom, XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(states.size()),
                                states.data());
        }
        window->show();
        windows.push_back(std::move(window));
    }
    return app.exec();
}
