// The number a menu item carries (its Tag); 0 when none was given.
#pragma once

class QAction;

void SetTag(QAction* Item, int Tag);
int Tag(const QAction* Item);

class QString;

// Menu captions shown as they are: an "&" in a note's first line is text, not an access key.
void SetMenuCaption(QAction* Item, const QString& Caption);
QString MenuCaption(const QAction* Item);
