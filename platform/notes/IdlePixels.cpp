// SPDX-License-Identifier: GPL-3.0-or-later
#include "IdlePixels.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {
class TPixelDropper : public QObject {
public:
    TPixelDropper(QWidget* Window, std::function<bool()> Idle)
        : QObject(Window), FWindow(Window), FIdle(std::move(Idle)) {
        Window->installEventFilter(this);
        WatchNativeWindow();
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override {
        if (FInside) return false;
        if (Watched == FWindow) {
            if (E->type() == QEvent::UpdateRequest) return HandleThenDrop(Watched, E);
            // The native window is made when the window is first shown, and again when its flags change.
            if (E->type() == QEvent::Show || E->type() == QEvent::WinIdChange) WatchNativeWindow();
            // A window that stops being active may have nothing to draw again: its copy goes once the
            // deactivation is through.
            if (E->type() == QEvent::WindowDeactivate)
                QMetaObject::invokeMethod(this, &TPixelDropper::DropIfIdle, Qt::QueuedConnection);
        } else if (E->type() == QEvent::Expose) {
            // The display asks for pixels that are gone: the window draws itself whole again first. A window
            // that is not mapped yet is drawn whole by the expose itself.
            if (!HoldsPixels(FWindow) && FWindow->testAttribute(Qt::WA_Mapped)) FWindow->repaint();
            return HandleThenDrop(Watched, E);
        }
        return false;
    }

private:
    void WatchNativeWindow() {
        QWindow* w = FWindow->windowHandle();
        if (!w || w == FNative) return;
        if (FNative) FNative->removeEventFilter(this);
        FNative = w;
        w->installEventFilter(this);
    }

    // Lets the event draw, then drops the pixels it drew.
    bool HandleThenDrop(QObject* Target, QEvent* E) {
        FInside = true;
        QCoreApplication::sendEvent(Target, E);
        FInside = false;
        DropIfIdle();
        return true;
    }

    void DropIfIdle() {
        if (!FWindow->isVisible() || !FIdle()) return;
        // An empty copy: the next drawing finds it smaller than the window and draws the window whole.
        if (QBackingStore* store = FWindow->backingStore(); store && !store->size().isEmpty())
            store->resize(QSize(0, 0));
    }

    QWidget* const FWindow;
    const std::function<bool()> FIdle;
    QPointer<QWindow> FNative;
    bool FInside = false;
};
} // namespace

void DropPixelsWhenIdle(QWidget* Window, std::function<bool()> Idle) {
    // A Wayland compositor shows the buffers a program hands it and never asks for the pixels again: there
    // the copy is what the screen shows, and it stays.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
    new TPixelDropper(Window, std::move(Idle));
}

bool HoldsPixels(const QWidget* Window) {
    const QBackingStore* store = Window->backingStore();
    return store && !store->size().isEmpty();
}
