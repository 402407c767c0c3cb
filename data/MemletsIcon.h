// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon, drawn in data/icons/org.memlets.Memlets.svg and rendered by scripts/make-icons.
#pragma once

#include <QIcon>

// Every size of the icon in the resources up to MaxSize pixels, so that each place it is shown at takes its
// own size unscaled.
QIcon MemletsIcon(int MaxSize = 256);
