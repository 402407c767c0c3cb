// SPDX-License-Identifier: GPL-3.0-or-later
// The display a program shows its windows on, chosen before its application object is made: Qt ends a
// program that reaches no display with an abort and a core dump, and a user deserves a sentence instead.
//
// An X server comes first, Xwayland on a Wayland desktop among them: there a program places its windows and
// learns where they are, which notes need. Natively on Wayland only where no X server answers. A platform
// that the user named in QT_QPA_PLATFORM is kept.
#pragma once

#include <string>

// Whether an X server answers at Display ("" for the default, $DISPLAY).
bool XServerAnswers(const std::string& Display);
// Whether a Wayland compositor answers at Display, a socket name in RuntimeDir or an absolute path ("" for
// the default, wayland-0).
bool WaylandCompositorAnswers(const std::string& Display, const std::string& RuntimeDir);

// Sets QT_QPA_PLATFORM to the display that answers, when the user named none. False when no display the
// program can use answers, with Message saying why in one line.
bool ChooseDisplay(std::string& Message);
