#include "Forms.h"

#include "SysColors.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

void SetDialogLook(QWidget* Form) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    Form->setFont(font);
    QPalette pal = Form->palette();
    pal.setColor(QPalette::Window, TColorToQColor(clBtnFace));
    Form->setPalette(pal);
}

QPushButton* AddResultButton(QDialog* Dialog, const char* Name, const QString& Caption, QRect Bounds,
                             int Result) {
    auto* b = new QPushButton(Caption, Dialog);
    b->setObjectName(QLatin1String(Name));
    b->setGeometry(Bounds);
    // Auto-default: the focused button is the default while it has the focus. Without it, Enter on any button
    // would go to the dialog's default button.
    b->setAutoDefault(true);
    QObject::connect(b, &QPushButton::clicked, Dialog, [Dialog, Result] { Dialog->done(Result); });
    return b;
}

int GrowLabelToFit(QLabel* Label) {
    // The designed rows may not hold the text in a substituted, wider font.
    const int extra = std::max(0, Label->heightForWidth(Label->width()) - Label->height());
    Label->resize(Label->width(), Label->height() + extra);
    return extra;
}
