// SPDX-License-Identifier: GPL-3.0-or-later
// The application object, the standard error box, and event handlers whose failures are shown in it.
#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// Shows a failure: the box's title and its text.
using TErrorBox = std::function<void(const QString& Title, const QString& Text)>;

// The standard error box: Title, Text, a stop icon and an OK button; modal, and above always-on-top notes.
void StandardErrorBox(const QString& Title, const QString& Text);

// Where a program shows a failure that ends an event handler: the box, titled with the program's title, with
// the failure's message followed by ".". A program passes its own to its forms; tests record instead.
struct TFailureBox {
    // Named before the translations are loaded, and translated (context "TFailureBox") as the box shows.
    QString Title;
    TErrorBox Box = StandardErrorBox;
    void operator()(const std::exception& E) const;
};

class TApplication : public QApplication {
public:
    // Loads the translations of the system locale's language (Translations.h).
    TApplication(int& argc, char** argv, TFailureBox Failures);
    // A failure that reaches the event loop is shown, and the program goes on.
    bool notify(QObject* Receiver, QEvent* Event) override;

private:
    TFailureBox FFailures;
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
// Handler is a member function of Receiver or a callable, and takes the signal's arguments or none. A failure
// never reaches the code that sent the signal.
template <class TSender, class TSignal, class TReceiver, class THandler>
QMetaObject::Connection ConnectGuarded(TSender* Sender, TSignal Signal, TReceiver* Receiver,
                                       const TFailureBox& Show, THandler Handler) {
    return QObject::connect(Sender, Signal, Receiver, [&Show, Receiver, Handler](auto&&... Args) {
        Guarded(Show, [&] {
            if constexpr (std::is_member_function_pointer_v<THandler>) {
                if constexpr (std::is_invocable_v<THandler, TReceiver*, decltype(Args)...>)
                    (Receiver->*Handler)(std::forward<decltype(Args)>(Args)...);
                else
                    (Receiver->*Handler)();
            } else if constexpr (std::is_invocable_v<THandler, decltype(Args)...>) {
                Handler(std::forward<decltype(Args)>(Args)...);
            } else {
                Handler();
            }
        });
    });
}
