// The look the programs' dialogs share: a title bar with a close box only, the 8-point form font, the
// button-face colour; and labels that grow rather than cut their text.
#pragma once

#include <Qt>

class QLabel;
class QWidget;

inline constexpr Qt::WindowFlags DialogBorder =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

void SetDialogLook(QWidget* Form);

// Makes Label as high as its text needs at its width, never lower than it is; gives the pixels it grew by.
int GrowLabelToFit(QLabel* Label);
