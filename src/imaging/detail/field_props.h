#pragma once
// Getter and setter pairs for data-class fields that need no logic of their own.
#include <utility>

namespace vx::detail {

template <class T, class F>
auto FieldGet(F T::*member) {
    return [member](const T& o) { return o.*member; };
}
template <class T, class F>
auto FieldSet(F T::*member) {
    return [member](T& o, F v) { o.*member = std::move(v); };
}
template <class T>
auto StrFieldSet(std::string T::*member) {
    return [member](T& o, const std::string& v) { o.*member = v; };
}

}  // namespace vx::detail

// builder.Kind("Member", get, set) for a plain field.
#define VX_FIELD(builder, Kind, T, member) \
    builder.Kind(#member, ::vx::detail::FieldGet(&T::member), ::vx::detail::FieldSet(&T::member))
#define VX_STR_FIELD(builder, T, member) \
    builder.Str(#member, ::vx::detail::FieldGet(&T::member), ::vx::detail::StrFieldSet(&T::member))
#define VX_ENUM_FIELD(builder, E, type, T, member) \
    builder.template Enum<E>(#member, type, ::vx::detail::FieldGet(&T::member), ::vx::detail::FieldSet(&T::member))
