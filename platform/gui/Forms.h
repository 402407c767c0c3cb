// The look the programs' dialogs share: a title bar with a close box only, the 8-point form font, the
// button-face colour; and labels that grow rather than cut their text.
#pragma once

#include <Qt>

#include <QRect>

class QDialog;
class QLabel;
class QPushButton;
class QString;
class QWidget;

inline constexpr Qt::WindowFlags DialogBorder =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

void SetDialogLook(QWidget* Form);

// A button of Dialog at Bounds that ends the dialog with Result. Enter and Space press it while it has the
// focus; the dialog's default button takes Enter only while no other button has it.
QPushButton* AddResultButton(QDialog* Dialog, const char* Name, const QString& Caption, QRect Bounds,
                             int Result);

// Makes Label as high as its text needs at its width, never lower than it is; gives the pixels it grew by.
int GrowLabelToFit(QLabel* Label);
