#pragma once
// Builds a class descriptor once per class:
//
//   const TClassInfo& TFoo::StaticClass() {
//       static const TClassInfo& info = TClassBuilder<TFoo>("TFoo", &TBar::StaticClass())
//           .Str("Caption", &TFoo::Caption, &TFoo::SetCaption)
//           .Int("Count", &TFoo::Count, &TFoo::SetCount).Default(0)
//           .Register();
//       return info;
//   }
//
// Getters and setters are member functions or callables taking the object; nullptr as setter makes the
// property read-only. Declaration order is the order of the component stream.
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/persist/object.h"

namespace vx {

namespace detail {
template <class T>
inline constexpr TOrdType OrdTypeOf = std::is_signed_v<T> ? (sizeof(T) == 1   ? TOrdType::otSByte
                                                             : sizeof(T) == 2 ? TOrdType::otSWord
                                                                              : TOrdType::otSLong)
                                                          : (sizeof(T) == 1   ? TOrdType::otUByte
                                                             : sizeof(T) == 2 ? TOrdType::otUWord
                                                                              : TOrdType::otULong);
}  // namespace detail

template <class T>
class TClassBuilder {
public:
    TClassBuilder(std::string name, const TClassInfo* parent)
        : info_(std::make_unique<TClassInfo>(std::move(name), parent)) {
        if constexpr (!std::is_abstract_v<T>) {
            if constexpr (std::is_base_of_v<TCollectionItem, T> && std::is_default_constructible_v<T>) {
                info_->factory_ = [](TObject* arg) -> TObject* {
                    return CreateItem<T>(dynamic_cast<TCollection*>(arg));
                };
            } else if constexpr (std::is_base_of_v<TComponent, T> && std::is_constructible_v<T, TComponent*>) {
                info_->factory_ = [](TObject* arg) -> TObject* { return Construct<T>(dynamic_cast<TComponent*>(arg)); };
            } else if constexpr (std::is_default_constructible_v<T>) {
                info_->factory_ = [](TObject*) -> TObject* { return Construct<T>(); };
            }
        }
    }

    // Integer kinds; V is the C++ type of the value (int, uint8_t, uint32_t, ...).
    template <class V = int, class G, class S>
    TClassBuilder& Int(const std::string& name, G get, S set) {
        return Ordinal<V>(name, TTypeKind::tkInteger, nullptr, get, set);
    }
    template <class G, class S>
    TClassBuilder& Int64(const std::string& name, G get, S set) {
        return Ordinal<int64_t>(name, TTypeKind::tkInt64, nullptr, get, set);
    }
    template <class G, class S>
    TClassBuilder& Bool(const std::string& name, G get, S set) {
        return Ordinal<bool>(name, TTypeKind::tkEnumeration, &BooleanType(), get, set);
    }
    template <class E, class G, class S>
    TClassBuilder& Enum(const std::string& name, const TEnumType& type, G get, S set) {
        return Ordinal<E>(name, TTypeKind::tkEnumeration, &type, get, set);
    }
    // A set as a bit mask over the ordinals of its element type; M is the mask's C++ type.
    template <class M, class G, class S>
    TClassBuilder& Set(const std::string& name, const TEnumType& elements, G get, S set) {
        return Ordinal<M>(name, TTypeKind::tkSet, &elements, get, set);
    }
    template <class G, class S>
    TClassBuilder& Float(const std::string& name, G get, S set) {
        return FloatProp(name, TFloatType::ftDouble, get, set);
    }
    template <class G, class S>
    TClassBuilder& DateTime(const std::string& name, G get, S set) {
        return FloatProp(name, TFloatType::ftDateTime, get, set);
    }
    template <class G, class S>
    TClassBuilder& Str(const std::string& name, G get, S set) {
        TPropInfo& p = Add(name, TTypeKind::tkLString);
        p.getStr = [get](const TObject& o) { return std::string(std::invoke(get, Self(o))); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.setStr = [set](TObject& o, const std::string& v) { std::invoke(set, Self(o), v); };
        return *this;
    }
    // An object property: owned sub-objects are streamed by value, references by component name.
    template <class C, class G, class S>
    TClassBuilder& Obj(const std::string& name, G get, S set, bool owned) {
        TPropInfo& p = Add(name, TTypeKind::tkClass);
        p.classType = &C::StaticClass();
        p.owned = owned;
        p.getObj = [get](const TObject& o) -> TObject* { return std::invoke(get, Self(o)); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.setObj = [set](TObject& o, TObject* v) { std::invoke(set, Self(o), dynamic_cast<C*>(v)); };
        return *this;
    }
    // An owned string list, exchanged as its lines.
    template <class G, class S>
    TClassBuilder& Strings(const std::string& name, G get, S set) {
        TPropInfo& p = Add(name, TTypeKind::tkClass);
        p.isStrings = true;
        p.owned = true;
        p.getLines = [get](const TObject& o) { return std::vector<std::string>(std::invoke(get, Self(o))); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.setLines = [set](TObject& o, const std::vector<std::string>& v) { std::invoke(set, Self(o), v); };
        return *this;
    }
    template <class G, class S>
    TClassBuilder& Var(const std::string& name, G get, S set) {
        TPropInfo& p = Add(name, TTypeKind::tkVariant);
        p.getVar = [get](const TObject& o) { return Variant(std::invoke(get, Self(o))); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.setVar = [set](TObject& o, const Variant& v) { std::invoke(set, Self(o), v); };
        return *this;
    }
    template <class G, class S>
    TClassBuilder& Method(const std::string& name, G get, S set) {
        TPropInfo& p = Add(name, TTypeKind::tkMethod);
        p.getMethod = [get](const TObject& o) { return TMethod(std::invoke(get, Self(o))); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.setMethod = [set](TObject& o, const TMethod& v) { std::invoke(set, Self(o), v); };
        return *this;
    }

    // Modifiers of the property added last.
    TClassBuilder& Default(int64_t value) {
        Last().defaultOrd = value;
        return *this;
    }
    TClassBuilder& Stored(bool value) {
        if (value)
            Last().stored = nullptr;
        else
            Last().stored = [](const TObject&) { return false; };
        return *this;
    }
    template <class P>
    TClassBuilder& StoredIf(P pred) {
        Last().stored = [pred](const TObject& o) { return static_cast<bool>(std::invoke(pred, Self(o))); };
        return *this;
    }

    // Hands the descriptor to the class registry, which keeps it for the life of the process.
    const TClassInfo& Register();

private:
    static const T& Self(const TObject& o) { return static_cast<const T&>(o); }
    static T& Self(TObject& o) { return static_cast<T&>(o); }

    TPropInfo& Add(const std::string& name, TTypeKind kind) {
        auto p = std::make_unique<TPropInfo>();
        p->name = name;
        p->kind = kind;
        p->declaredIn = info_.get();
        info_->ownView_.push_back(p.get());
        info_->own_.push_back(std::move(p));
        return *info_->own_.back();
    }
    TPropInfo& Last() { return *info_->own_.back(); }

    template <class V, class G, class S>
    TClassBuilder& Ordinal(const std::string& name, TTypeKind kind, const TEnumType* type, G get, S set) {
        TPropInfo& p = Add(name, kind);
        p.enumType = type;
        if constexpr (std::is_enum_v<V>)
            p.ordType = detail::OrdTypeOf<std::underlying_type_t<V>>;
        else if constexpr (std::is_same_v<V, bool>)
            p.ordType = TOrdType::otUByte;
        else
            p.ordType = detail::OrdTypeOf<V>;
        p.getOrd = [get](const TObject& o) { return static_cast<int64_t>(std::invoke(get, Self(o))); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.setOrd = [set](TObject& o, int64_t v) { std::invoke(set, Self(o), static_cast<V>(v)); };
        return *this;
    }

    template <class G, class S>
    TClassBuilder& FloatProp(const std::string& name, TFloatType ft, G get, S set) {
        TPropInfo& p = Add(name, TTypeKind::tkFloat);
        p.floatType = ft;
        p.getFloat = [get](const TObject& o) { return static_cast<double>(std::invoke(get, Self(o))); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.setFloat = [set](TObject& o, double v) { std::invoke(set, Self(o), v); };
        return *this;
    }

    std::unique_ptr<TClassInfo> info_;
};

// Takes ownership of a finished descriptor and registers it by name.
const TClassInfo& AdoptClassInfo(std::unique_ptr<TClassInfo> info);

template <class T>
const TClassInfo& TClassBuilder<T>::Register() {
    return AdoptClassInfo(std::move(info_));
}

}  // namespace vx
