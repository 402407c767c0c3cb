// SPDX-License-Identifier: GPL-3.0-or-later
// The look the programs' dialogs share: a title bar with a close box only, the 8-point form font, the
// button-face colour; and labels that grow rather than cut their text.
#pragma once

#include "Colors.h"

#include <QPalette>
#include <Qt>

#include <QRect>
#include <QSize>

#include <initializer_list>
#include <vector>

class QDialog;
class QLabel;
class QMessageBox;
class QPainter;
class QPushButton;
class QString;
class QWidget;

inline constexpr Qt::WindowFlags DialogBorder =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

void SetDialogLook(QWidget* Form);

// Gives Control the font Family at PixelSize pixels, and Color in its palette's Role.
void SetFontAndColor(QWidget* Control, const QString& Family, int PixelSize, QPalette::ColorRole Role,
                     TColor Color);

// A button of Dialog at Bounds that ends the dialog with Result. Enter and Space press it while it has the
// focus; the dialog's default button takes Enter only while no other button has it.
QPushButton* AddResultButton(QDialog* Dialog, const char* Name, const QString& Caption, QRect Bounds,
                             int Result);

// A control and its designed place.
struct TPlaced {
    QWidget* Control;
    QRect Bounds;
};

// Lays out a fixed-size form of the designed Size whose Label, at LabelBounds, may need more rows in the font
// in use than it was given: the label then grows downwards, the controls Below move down by as much, and the
// form grows with them, so that no text is cut. Laid out again, the same form gets the same places.
void LayOutAroundLabel(QWidget* Form, QSize Size, QLabel* Label, QRect LabelBounds,
                       std::initializer_list<TPlaced> Below);

// How wide a window must be for a window manager to show Title whole in its title bar: the title in a bold
// title font, and the room of the bar's icon, its three buttons (iconify, maximize, close) and its edges.
// openbox cut "Memlets" to "Me… ts" in a box 156 pixels wide, and showed it whole from 170.
int TitleBarWidth(const QString& Title);

// Keeps a message box at least TitleBarWidth of its title wide. A message box is as wide as its text, and
// under a longer title a short text ("Uninstall complete") left the title cut. Called once its title,
// text and buttons are set: the box lays itself out again whenever it is shown.
void ShowTitleWhole(QMessageBox& Box);

// Moves Form so that its centre is the primary screen's.
void CenterOnScreen(QWidget* Form);

// A one-pixel outline along the inside of Rect. It is filled rather than drawn with a pen, so that on a
// screen of any density it scales as one with the rest of the drawing, sharp.
void FillOutline(QPainter& Painter, const QRect& Rect, const QColor& Color);

// The geometry of every screen of the desktop, the primary one first.
std::vector<QRect> ScreenGeometries();
