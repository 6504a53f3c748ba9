#pragma once
// The one guard around every UI entry point: no exception crosses the Qt event loop. A failure is shown in
// an error box (the application's title, a stop icon, the message with a full stop, an OK button), as the
// platform's default error box did; EAbort is a silent cancel. Tests replace the reporter to capture what
// would be shown.
#include <QApplication>
#include <exception>
#include <functional>
#include <string>
#include <tuple>
#include <utility>

namespace vx {

// Receives the text as it would be shown.
using TErrorReporter = std::function<void(const std::string& message)>;

// Installs a reporter and returns the previous one; an empty reporter restores the error box.
TErrorReporter SetErrorReporter(TErrorReporter reporter);

// The text shown for an exception: its message, with a full stop added after a final letter or digit.
std::string ErrorBoxText(const std::exception& e);

// Shows the exception that is being handled (call inside a catch block); EAbort shows nothing.
void ReportCurrentException() noexcept;

// Runs the work; true when it finished, false when it raised (and was reported).
template <typename Work>
bool Guarded(Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
        return true;
    } catch (...) {
        ReportCurrentException();
        return false;
    }
}

namespace detail {
// The parameter list of a callable, so the wrapped slot takes exactly what the original did (Qt counts a
// slot's parameters to pick the signal arguments it passes).
template <typename T>
struct CallTraits : CallTraits<decltype(&T::operator())> {};
template <typename C, typename R, typename... A>
struct CallTraits<R (C::*)(A...) const> {
    using Args = std::tuple<A...>;
};
template <typename C, typename R, typename... A>
struct CallTraits<R (C::*)(A...)> {
    using Args = std::tuple<A...>;
};
template <typename R, typename... A>
struct CallTraits<R (*)(A...)> {
    using Args = std::tuple<A...>;
};
template <typename F, typename Args>
struct GuardedWrapper;
template <typename F, typename... A>
struct GuardedWrapper<F, std::tuple<A...>> {
    static auto Make(F f) {
        return [f = std::move(f)](A... args) mutable { Guarded([&] { f(std::forward<A>(args)...); }); };
    }
};
}  // namespace detail

// Wraps a slot or handler so that it runs through the guard: connect(sender, signal, GuardedSlot(f)).
template <typename F>
auto GuardedSlot(F f) {
    return detail::GuardedWrapper<F, typename detail::CallTraits<F>::Args>::Make(std::move(f));
}

// The application object: every event handler runs through the guard as a last line of defence.
class TGuardedApplication : public QApplication {
public:
    TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace vx
