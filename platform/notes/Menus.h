// SPDX-License-Identifier: GPL-3.0-or-later
// Menu items: building a menu, the number an item carries, and captions shown as they are.
#pragma once

#include <QList>
#include <QString>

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

// Gives every item of Menu that has no access key one, where one is free: the first letter of one of its
// words, else another of its letters, that no other item of the menu has. The items given one, with their
// captions as they were.
struct TKeyedItem {
    QAction* Item;
    QString Caption;
};
QList<TKeyedItem> AssignAccessKeys(QMenu* Menu);
// The letter that is Caption's access key ("&Open" gives 'o'), or a null character.
QChar AccessKey(const QString& Caption);

// Menu stays one column however many items it gets: taller than the screen, it scrolls. Left to itself a
// menu of many items opens in columns side by side, as wide as they make it, off the screen's edge, and draws
// them all.
void ScrollWhenTall(QMenu* Menu);
