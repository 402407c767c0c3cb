#include "Application.h"

#include "Forms.h"

#include <QMessageBox>

void StandardErrorBox(const QString& Title, const QString& Text) {
    QMessageBox box(QMessageBox::Critical, Title, Text, QMessageBox::Ok);
    // Modal, a box hidden behind an always-on-top note would make the program look hung.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    ShowTitleWhole(box);
    box.exec();
}

void TFailureBox::operator()(const std::exception& E) const {
    Box(Title, QString::fromUtf8(E.what()) + QLatin1Char('.'));
}

TApplication::TApplication(int& argc, char** argv, TFailureBox Failures)
    : QApplication(argc, argv), FFailures(std::move(Failures)) {}

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception& E) {
        FFailures(E);
        return false;
    }
}
