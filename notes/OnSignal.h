// A command wired to a signal: whatever it raises is shown in the error box, as for every command of the
// program, and never reaches the code that sent the signal.
#pragma once

#include "Application.h"

#include <QObject>

#include <type_traits>

// Runs Handler whenever Sender sends Signal, for as long as Receiver lives. Handler is a member function of
// Receiver taking nothing, or a callable taking nothing.
template <class TSender, class TSignal, class TReceiver, class THandler>
QMetaObject::Connection OnSignal(TSender* Sender, TSignal Signal, TReceiver* Receiver, THandler Handler) {
    return QObject::connect(Sender, Signal, Receiver, [Receiver, Handler] {
        Guarded([&] {
            if constexpr (std::is_member_function_pointer_v<THandler>)
                (Receiver->*Handler)();
            else
                Handler();
        });
    });
}
