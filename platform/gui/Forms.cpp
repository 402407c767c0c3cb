// SPDX-License-Identifier: GPL-3.0-or-later
#include "Forms.h"

#include "SysColors.h"

#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void SetFontAndColor(QWidget* Control, const QString& Family, int PixelSize, QPalette::ColorRole Role,
                     TColor Color) {
    QFont font(Family);
    font.setPixelSize(PixelSize);
    Control->setFont(font);
    QPalette pal = Control->palette();
    pal.setColor(Role, TColorToQColor(Color));
    Control->setPalette(pal);
}

void SetDialogLook(QWidget* Form) {
    SetFontAndColor(Form, QStringLiteral("MS Sans Serif"), 11, QPalette::Window, clBtnFace);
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

void LayOutAroundLabel(QWidget* Form, QSize Size, QLabel* Label, QRect LabelBounds,
                       std::initializer_list<TPlaced> Below) {
    // The designed rows may not hold the text in a substituted, wider font.
    const int extra = std::max(0, Label->heightForWidth(LabelBounds.width()) - LabelBounds.height());
    Label->setGeometry(LabelBounds.adjusted(0, 0, 0, extra));
    for (const TPlaced& p : Below)
        p.Control->setGeometry(p.Bounds.translated(0, extra));
    Form->setFixedSize(Size.width(), Size.height() + extra);
}

int TitleBarWidth(const QString& Title) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    // A button is about as wide as the bar is high, a few pixels more than a line of the title.
    const int button = metrics.height() + 8;
    return metrics.horizontalAdvance(Title) + 4 * button + 16;
}

void ShowTitleWhole(QMessageBox& Box) {
    // The box fixes its size from its layout's minimum each time it is laid out; a row of no height as wide
    // as the title needs makes that minimum wide enough, every time.
    auto* grid = qobject_cast<QGridLayout*>(Box.layout());
    if (!grid) return;
    const QMargins margins = grid->contentsMargins();
    const int width = TitleBarWidth(Box.windowTitle()) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

void CenterOnScreen(QWidget* Form) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(0, 0), Form->size());
        place.moveCenter(screen->geometry().center());
        Form->move(place.topLeft());
    }
}

std::vector<QRect> ScreenGeometries() {
    std::vector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->geometry());
    return screens;
}

void FillOutline(QPainter& Painter, const QRect& Rect, const QColor& Color) {
    const int l = Rect.left(), t = Rect.top(), w = Rect.width(), h = Rect.height();
    for (const QRect edge :
         {QRect(l, t, w, 1), QRect(l, t + h - 1, w, 1), QRect(l, t, 1, h), QRect(l + w - 1, t, 1, h)})
        Painter.fillRect(edge, Color);
}
