/*
 * Registers the filter classes with the type system and manages the two collections that a filter
 * owns. AfterConstruction creates the collections, AddItem fills one of them, Clear empties both
 * and BeforeDestruction frees them. Clear and AddItem use the collections without a null test, so
 * they need AfterConstruction to have run first.
 */
#include "framework/om_filter.h"

namespace vx {

const TClassInfo& TOMFilterItem::StaticClass() {
    // The static reference makes registration happen once, on the first call, and later calls
    // return the same class information.
    static const TClassInfo& info =
        TClassBuilder<TOMFilterItem>("TOMFilterItem", &TOMObject::StaticClass())
            .Str(
                "PropertyName", [](const TOMFilterItem& f) { return f.PropertyName; },
                [](TOMFilterItem& f, const std::string& v) { f.PropertyName = v; })
            .Enum<TFilterCondition>(
                "Condition", FilterConditionType(), [](const TOMFilterItem& f) { return f.Condition; },
                [](TOMFilterItem& f, TFilterCondition v) { f.Condition = v; })
            .Var(
                "Value", [](const TOMFilterItem& f) { return f.Value; },
                [](TOMFilterItem& f, const Variant& v) { f.Value = v; })
            .Register();
    return info;
}

const TClassInfo& TOMFilterItems::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TOMFilterItems>("TOMFilterItems", &TOMClass::StaticClass()).Register();
    return info;
}

const TClassInfo& TOMFilterRelationItem::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TOMFilterRelationItem>("TOMFilterRelationItem", &TOMObject::StaticClass()).Register();
    return info;
}

const TClassInfo& TOMFilterRelations::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TOMFilterRelations>("TOMFilterRelations", &TOMClass::StaticClass()).Register();
    return info;
}

const TClassInfo& TOMFilter::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TOMFilter>("TOMFilter", &TOMModel::StaticClass())
            .Obj<TOMFilterItems>(
                "FilterItems", [](const TOMFilter& f) { return f.FilterItems; }, nullptr, true)
            .Obj<TOMFilterRelations>(
                "FilterRelations", [](const TOMFilter& f) { return f.FilterRelations; }, nullptr, true)
            .Register();
    return info;
}

void TOMFilter::AfterConstruction() {
    TOMModel::AfterConstruction();
    // A collection that is already set is kept, so running this again neither replaces nor leaks
    // it.
    if (!FilterItems) FilterItems = Construct<TOMFilterItems>();
    if (!FilterRelations) FilterRelations = Construct<TOMFilterRelations>();
}

void TOMFilter::BeforeDestruction() {
    TOMModel::BeforeDestruction();
    // FreeAndNil leaves the pointer null, which turns the delete in the destructor into a no-op
    // instead of a second free.
    FreeAndNil(FilterItems);
    FreeAndNil(FilterRelations);
}

TOMFilter::~TOMFilter() {
    delete FilterItems;  // only when BeforeDestruction did not run
    delete FilterRelations;
}

void TOMFilter::Clear() {
    FilterItems->Clear();
    FilterRelations->Clear();
}

TOMFilterItem* TOMFilter::AddItem(const std::string& propertyName, TFilterCondition condition, const Variant& value) {
    // The cast holds because TOMFilterItems passes TOMFilterItem as its item class, and Add
    // creates objects of that class. The returned item stays in FilterItems, so a caller must not
    // use it after Clear.
    auto* item = static_cast<TOMFilterItem*>(FilterItems->Add());
    item->PropertyName = propertyName;
    item->Condition = condition;
    item->Value = value;
    return item;
}

}  // namespace vx
