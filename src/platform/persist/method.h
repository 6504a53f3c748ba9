#pragma once
// Method values: a member function bound to its object, comparable by code and object as the platform's
// method pointers are. Converts to and from the untyped TMethod that generic property access carries.
#include <cstddef>
#include <utility>

#include "platform/persist/type_info.h"

namespace vx {

template <class Sig>
class TEvent;

template <class R, class... A>
class TEvent<R(A...)> {
public:
    using Thunk = R (*)(void*, A...);

    TEvent() = default;
    TEvent(std::nullptr_t) {}
    TEvent(const TMethod& m) : thunk_(reinterpret_cast<Thunk>(m.code)), data_(m.data) {}
    operator TMethod() const { return TMethod{reinterpret_cast<TMethod::Code>(thunk_), data_}; }

    // TEvent<void(int)>::Bind<&TFoo::OnValue>(foo)
    template <auto M, class C>
    static TEvent Bind(C* obj) {
        TEvent e;
        e.thunk_ = &Call<M, C>;
        e.data_ = obj;
        return e;
    }
    // A free function with a context pointer (the context is the "object" for comparison).
    static TEvent FromFunction(Thunk fn, void* context) {
        TEvent e;
        e.thunk_ = fn;
        e.data_ = context;
        return e;
    }

    bool Assigned() const { return thunk_ != nullptr; }
    explicit operator bool() const { return Assigned(); }
    void* Data() const { return data_; }
    R operator()(A... args) const { return thunk_(data_, std::forward<A>(args)...); }
    friend bool operator==(const TEvent& a, const TEvent& b) { return a.thunk_ == b.thunk_ && a.data_ == b.data_; }

private:
    template <auto M, class C>
    static R Call(void* d, A... args) {
        return (static_cast<C*>(d)->*M)(std::forward<A>(args)...);
    }
    Thunk thunk_ = nullptr;
    void* data_ = nullptr;
};

class TObject;
using TNotifyEvent = TEvent<void(TObject*)>;

}  // namespace vx
