// Menu items: building a menu, the number an item carries, and captions shown as they are.
#pragma once

class QAction;
class QMenu;
class QString;

// Appends an item named Name with Caption to Menu; the caption "-" makes a separator.
QAction* AddMenuItem(QMenu* Menu, const char* Name, const QString& Caption);

// The number a menu item carries (its Tag); 0 when none was given.

void SetTag(QAction* Item, int Tag);
int Tag(const QAction* Item);

// Menu captions shown as they are: an "&" in a note's first line is text, not an access key.
void SetMenuCaption(QAction* Item, const QString& Caption);
QString MenuCaption(const QAction* Item);
