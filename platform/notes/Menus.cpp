#include "Menus.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

QAction* AddMenuItem(QMenu* Menu, const char* Name, const QString& Caption) {
    QAction* a = Caption == QLatin1String("-") ? Menu->addSeparator() : Menu->addAction(Caption);
    a->setObjectName(QLatin1String(Name));
    return a;
}

void SetTag(QAction* Item, int Tag) { Item->setProperty("Tag", Tag); }

int Tag(const QAction* Item) { return Item ? Item->property("Tag").toInt() : 0; }

void SetMenuCaption(QAction* Item, const QString& Caption) {
    QString text = Caption;
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    Item->setText(text);
}

QString MenuCaption(const QAction* Item) {
    QString text = Item->text();
    text.replace(QLatin1String("&&"), QLatin1String("&"));
    return text;
}
