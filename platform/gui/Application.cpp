#include "Application.h"

#include <QMessageBox>

namespace {
QString& Title() {
    static QString title;
    return title;
}

TErrorBox& Box() {
    static TErrorBox box = StandardErrorBox;
    return box;
}
} // namespace

void StandardErrorBox(const QString& Title, const QString& Text) {
    QMessageBox box(QMessageBox::Critical, Title, Text, QMessageBox::Ok);
    // Modal, a box hidden behind an always-on-top note would make the program look hung.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

void TFailureBox::operator()(const std::exception& E) const {
    Box(Title, QString::fromUtf8(E.what()) + QLatin1Char('.'));
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception& E) {
        ShowException(E);
        return false;
    }
}

QString ApplicationTitle() { return Title(); }
void SetApplicationTitle(const QString& T) { Title() = T; }

void ShowException(const std::exception& E) {
    const QString message = QString::fromUtf8(E.what()) + QLatin1Char('.');
    Box()(Title(), message);
}

TErrorBox SetErrorBox(TErrorBox B) {
    TErrorBox old = std::move(Box());
    Box() = B ? std::move(B) : TErrorBox(StandardErrorBox);
    return old;
}
