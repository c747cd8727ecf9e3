#pragma once

#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// The application's default handler: every slot and event handler of a screen runs inside it, so no
// exception ever crosses a Qt slot. An AppError shows its message in an error box (a request error in a
// plain one), a SilentAbort ends the operation without one, and anything else shows a generic message.

// Shows the exception in flight; call it only inside a catch block.
void show_current_exception();
// Runs f inside the default handler; true when f finished without an exception.
bool run_guarded(const std::function<void()> &f);

// Wraps a slot body for connect(): connect(btn, &QAbstractButton::clicked, this, guarded(this, [this]
// {...})). The signal's arguments are passed on when the body takes them. Nothing runs once context is gone.
template <class F>
auto guarded(QObject *context, F f)
{
    return [ctx = QPointer<QObject>(context), f = std::move(f)](auto &&...args) mutable {
        if (!ctx)
            return;
        run_guarded([&] {
            if constexpr (std::is_invocable_v<F &, decltype(args)...>)
                std::invoke(f, std::forward<decltype(args)>(args)...);
            else
                std::invoke(f);
        });
    };
}
