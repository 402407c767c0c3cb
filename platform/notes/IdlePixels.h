// SPDX-License-Identifier: GPL-3.0-or-later
// Windows that keep no copy of their pixels while idle.
//
// Qt keeps a copy of the pixels of every top-level window in the program (for a note, 198 x 115 pixels of
// four bytes: 90 kB), from which it answers the display's requests to draw the window again. A note is drawn
// once and seldom changes: with many notes, these copies would be most of the program's memory. A window
// given to DropPixelsWhenIdle keeps its copy only while it is not idle: once drawn, an idle window's copy
// goes, and the window is drawn whole again, into a new copy, whenever the display asks for it or the window
// changes. On Wayland, where the compositor keeps what it was given and never asks again, a window keeps its
// copy.
#pragma once

#include <functional>

class QWidget;

// Watches Window, a top-level widget, for as long as it lives. Idle tells whether it may go without its copy
// now (a window whose text cursor blinks is drawn again twice a second: it keeps its copy).
void DropPixelsWhenIdle(QWidget* Window, std::function<bool()> Idle);

// Whether Window holds a copy of its pixels now.
bool HoldsPixels(const QWidget* Window);
