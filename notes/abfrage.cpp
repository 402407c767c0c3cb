// SPDX-License-Identifier: GPL-3.0-or-later
#include "abfrage.h"

#include "Dialogs.h"
#include "Forms.h"
#include "NotePlacement.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

// Asks whether a note should be deleted, kept or only hidden, and gives the answer as the dialog's
// result code. Every button carries its own TAbfrageResult value, and reject() maps Escape and the
// close box to arNo, because QDialog's own 0 is not one of those values. Showing the dialog runs
// FormShow, which beeps and puts the focus on the harmless answer.
TfrmAbfrage::TfrmAbfrage(std::function<void(unsigned Type)> MessageBeep, QWidget* Parent)
    : QDialog(Parent, DialogBorder | Qt::WindowStaysOnTopHint), FMessageBeep(std::move(MessageBeep)) {
    setObjectName(QStringLiteral("frmAbfrage"));
    setWindowTitle(tr("Close"));
    SetDialogLook(this);

    Label1 = new QLabel(tr("All data in this Memlet are deleted. Do you want to do that really?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    BitBtn1 = AddResultButton(this, "BitBtn1", tr("&Yes"), QRect(5, 45, 51, 20), arYes);
    BitBtn2 = AddResultButton(this, "BitBtn2", tr("&No"), QRect(60, 45, 51, 20), arNo);
    BitBtn3 = AddResultButton(this, "BitBtn3", tr("&Hide only"), QRect(115, 45, 81, 20), arHideOnly);
    BitBtn3->setDefault(true);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);

    // The dialog is 201 × 70 where the text fits in its two rows; a wider font makes it taller, never cut.
    LayOutAroundLabel(
        this, QSize(201, 70), Label1, QRect(15, 10, 171, 31),
        {{BitBtn1, BitBtn1->geometry()}, {BitBtn2, BitBtn2->geometry()}, {BitBtn3, BitBtn3->geometry()}});
}

void TfrmAbfrage::reject() { done(arNo); }

void TfrmAbfrage::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    FormShow();
}

void TfrmAbfrage::FormShow() {
    // An empty std::function would throw when called, so a dialog made without a beep opens
    // silently.
    if (FMessageBeep) FMessageBeep(MB_ICONASTERISK);
    BitBtn3->setFocus();
}

void CenterOnPoint(QWidget* Control, QPoint Point) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(0, 0);
    // The window frame has a measurable size only once the window is shown; before that its plain
    // size has to do.
    const QSize outer = Control->isVisible() ? Control->frameGeometry().size() : Control->size();
    Control->move(CenterOnPoint(outer, Point, screenSize));
}
