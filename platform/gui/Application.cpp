// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"

#include "Forms.h"
#include "Translations.h"

#include <QMessageBox>

void StandardErrorBox(const QString& Title, const QString& Text) {
    QMessageBox box(QMessageBox::Critical, Title, Text, QMessageBox::Ok);
    // Modal, a box hidden behind an always-on-top note would make the program look hung.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    ShowTitleWhole(box);
    box.exec();
}

void TFailureBox::operator()(const std::exception& E) const {
    // A program names its title before it loads its translations: the title is translated as the box shows.
    Box(QCoreApplication::translate("TFailureBox", Title.toUtf8().constData()),
        QString::fromUtf8(E.what()) + QLatin1Char('.'));
}

TApplication::TApplication(int& argc, char** argv, TFailureBox Failures)
    : QApplication(argc, argv), FFailures(std::move(Failures)) {
    // Every text the program shows from here on is in the user's language, where a translation ships.
    LoadTranslations();
}

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception& E) {
        FFailures(E);
        return false;
    }
}
