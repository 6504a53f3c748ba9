/*
 * Registers the level item and its list with the object model and gives the transforms keyed
 * access to that list. SetLevel relies on FindLevel to reuse an existing item, so lists filled
 * through it hold one item per colour. Both accept a null list.
 */
#include "imaging/level_values.h"

#include "imaging/detail/field_props.h"

namespace vx {

const TEnumType& AutoLevelColorType() {
    // The names must stay in the order of the enumerators, since the position ties a name to its
    // value.
    static const TEnumType t{"TAutoLevelColor", {"alcRed", "alcGreen", "alcBlue"}};
    return t;
}

const TClassInfo& TAutoLevelColorValue::StaticClass() {
    // The static initialiser runs once, on the first call, so the class is registered a single
    // time and later calls return the same reference.
    static const TClassInfo& info = [] {
        TClassBuilder<TAutoLevelColorValue> b("TAutoLevelColorValue", &TXOMObject::StaticClass());
        VX_ENUM_FIELD(b, TAutoLevelColor, AutoLevelColorType(), TAutoLevelColorValue, Color);
        VX_FIELD(b, Int, TAutoLevelColorValue, Level);
        return std::cref(b.Register());
    }();
    return info;
}

const TClassInfo& TAutoLevelColorValues::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TAutoLevelColorValues>("TAutoLevelColorValues", &TXOMClass::StaticClass()).Register();
    return info;
}

TAutoLevelColorValue* FindLevel(const TAutoLevelColorValues* list, TAutoLevelColor color) {
    if (!list) return nullptr;
    for (int i = 0; i < list->Count(); ++i)
        if (list->GetItem(i)->Color == color) return list->GetItem(i);
    return nullptr;
}

void SetLevel(TAutoLevelColorValues* list, TAutoLevelColor color, int level) {
    if (!list) return;
    TAutoLevelColorValue* item = FindLevel(list, color);
    // The colour is set at once, because a new item starts as alcRed and would otherwise be found
    // under the wrong colour.
    if (!item) {
        item = list->AddObject();
        item->Color = color;
    }
    item->Level = level;
}

}  // namespace vx
