// The application object: its title, and the standard error box for a failure that leaves an event handler.
#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    // A failure that reaches the event loop is shown in the error box, and the program goes on.
    bool notify(QObject* Receiver, QEvent* Event) override;
};

QString ApplicationTitle();
void SetApplicationTitle(const QString& Title);

// Shows the standard error box for E: the application title, the message followed by ".", a stop icon and
// an OK button.
void ShowException(const std::exception& E);

// Where the error box goes; tests record it instead of waiting for a person. Returns the previous one.
using TErrorBox = std::function<void(const QString& Title, const QString& Text)>;
TErrorBox SetErrorBox(TErrorBox Box);

// Runs an event handler; a failure ends it and is shown in the error box. True when it ran to its end.
template <class F> bool Guarded(F&& Handler) {
    try {
        Handler();
        return true;
    } catch (const std::exception& E) {
        ShowException(E);
        return false;
    }
}
