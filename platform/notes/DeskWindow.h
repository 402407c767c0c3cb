// SPDX-License-Identifier: GPL-3.0-or-later
// Windows that live on the desktop itself, as notes do: no frame of the window manager's, no entry in the
// task bar, the pager or the window switcher, and no owner window that the window manager could hide them
// with.
//
// Qt's tool windows would give the first three, but on X11 Qt makes every tool window transient for a hidden
// window of its own, and window managers treat that differently: KWin hides the utility windows of a program
// that has no active main window (every note, always), mutter calls the owner invalid. A desk window is a
// plain frameless top-level window instead, and asks to be left out of the task bar, pager and switcher by
// its window state, as EWMH lets any window do.
#pragma once

#include <Qt>

class QWidget;

// The flags of a desk window that stays above other windows (OnTop) or among them.
Qt::WindowFlags DeskWindowFlags(bool OnTop);

// Shows Window, made with DeskWindowFlags, as a desk window.
void ShowDeskWindow(QWidget* Window);

// Whether a program places its windows and learns where they are. Wayland keeps both from programs: there a
// window's place is the compositor's alone.
bool WindowPlacesKnown();

// Whether the desktop has been still for a while (Seconds): no window manager took over the screen and no
// screen came, went or changed its size. Window managers place windows by rules of their own then (a window
// manager that starts reparents and places the windows it finds, and reports its frames' places for the
// windows' own at times). What happened before the first desk window showed is not known.
bool DesktopSettled(int Seconds);
