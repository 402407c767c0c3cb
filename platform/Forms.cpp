#include "Forms.h"

#include "SysColors.h"

#include <QLabel>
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

int GrowLabelToFit(QLabel* Label) {
    // The designed rows may not hold the text in a substituted, wider font.
    const int extra = std::max(0, Label->heightForWidth(Label->width()) - Label->height());
    Label->resize(Label->width(), Label->height() + extra);
    return extra;
}
