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

// The standard error box: Title, Text, a stop icon and an OK button; modal, and above always-on-top notes.
void StandardErrorBox(const QString& Title, const QString& Text);

// Where a program shows a failure that ends an event handler: the box, titled with the program's title, with
// the failure's message followed by ".". A program passes its own to its forms; tests record instead.
struct TFailureBox {
    QString Title;
    TErrorBox Box = StandardErrorBox;
    void operator()(const std::exception& E) const;
};

// Runs an event handler; a failure ends it and is shown in Show. True when it ran to its end.
template <class F> bool Guarded(const TFailureBox& Show, F&& Handler) {
    try {
        Handler();
        return true;
    } catch (const std::exception& E) {
        Show(E);
        return false;
    }
}

// Runs Handler, Guarded, whenever Sender sends Signal, for as long as Receiver lives; Show must live as long.
template <class TSender, class TSignal, class F>
QMetaObject::Connection ConnectGuarded(TSender* Sender, TSignal Signal, QObject* Receiver, const TFailureBox& Show,
                                       F Handler) {
    return QObject::connect(Sender, Signal, Receiver, [&Show, Handler = std::move(Handler)] { Guarded(Show, Handler); });
}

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
