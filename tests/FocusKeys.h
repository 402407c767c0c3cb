// SPDX-License-Identifier: GPL-3.0-or-later
// Keys typed as a user types them: to whatever has the keyboard focus, in an active window.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

// Makes Window the active window, so that focus changes reach its widgets as they do on a desktop.
inline bool Activate(QWidget* Window) {
    Window->activateWindow();
    return QTest::qWaitForWindowActive(Window);
}

// Presses Key on the widget that has the focus; false when nothing has it.
inline bool PressKey(Qt::Key Key) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    QTest::keyClick(focus, Key);
    return true;
}

// Presses Tab until Target has the focus; false when the tab chain never reaches it.
inline bool TabTo(QWidget* Target) {
    for (int i = 0; i < 16 && QApplication::focusWidget() != Target; ++i)
        if (!PressKey(Qt::Key_Tab)) return false;
    return QApplication::focusWidget() == Target;
}
