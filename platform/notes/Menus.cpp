// SPDX-License-Identifier: GPL-3.0-or-later
#include "Menus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProxyStyle>
#include <QStyleFactory>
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

QChar AccessKey(const QString& Caption) {
    for (qsizetype i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != QLatin1Char('&')) continue;
        if (Caption[i + 1] != QLatin1Char('&')) return Caption[i + 1].toLower();
        ++i; // "&&" is an "&" of the text
    }
    return {};
}

QList<TKeyedItem> AssignAccessKeys(QMenu* Menu) {
    const QList<QAction*> items = Menu->actions();
    QList<QChar> taken;
    for (const QAction* item : items)
        if (const QChar key = AccessKey(item->text()); !key.isNull()) taken << key;
    QList<TKeyedItem> keyed;
    for (QAction* item : items) {
        const QString caption = item->text();
        if (item->isSeparator() || caption.isEmpty() || !AccessKey(caption).isNull()) continue;
        // The first letters of the words first, then the others, in the order they stand.
        qsizetype chosen = -1;
        for (const bool wordStart : {true, false}) {
            for (qsizetype i = 0; i < caption.size() && chosen < 0; ++i) {
                const QChar c = caption[i];
                const bool atWordStart = i == 0 || !caption[i - 1].isLetterOrNumber();
                if (c.isLetter() && (atWordStart || !wordStart) && !taken.contains(c.toLower())) chosen = i;
            }
            if (chosen >= 0) break;
        }
        if (chosen < 0) continue;
        taken << caption[chosen].toLower();
        // The caption is an item's text already: an "&" of the text in it is "&&".
        item->setText(QString(caption).insert(chosen, QLatin1Char('&')));
        keyed.push_back({item, caption});
    }
    return keyed;
}

namespace {
// The application's style, but menus that scroll.
class TScrollingMenuStyle : public QProxyStyle {
public:
    // A style of its own on the application's style's kind: a proxy owns the style it wraps.
    TScrollingMenuStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                  QStyleHintReturn* Returned) const override {
        if (Hint == SH_Menu_Scrollable) return 1;
        return QProxyStyle::styleHint(Hint, Option, Widget, Returned);
    }
};
} // namespace

void ScrollWhenTall(QMenu* Menu) {
    auto* style = new TScrollingMenuStyle;
    style->setParent(Menu);
    Menu->setStyle(style);
}
