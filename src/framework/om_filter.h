/*
 * Declares a filter as a model holding two typed collections, one of conditions and one of
 * relations. Each collection fixes its item class in its constructor, and its GetItem override
 * relies on that to narrow the result. The conditions are only stored here; nothing in these types
 * evaluates them.
 */
#pragma once
// The filter model of the filtered cursor: items naming a property, a condition and a value.
#include "framework/om.h"
#include "platform/rtl/variant.h"

namespace vx {

class TOMFilterItem : public TOMObject {
public:
    VX_CLASS_INFO()
    std::string PropertyName;
    TFilterCondition Condition = fcEquals;
    Variant Value;
};

class TOMFilterItems : public TOMClass {
public:
    VX_CLASS_INFO()
    TOMFilterItems() : TOMClass(TOMFilterItem::StaticClass(), "", 0, nullptr) {}
    TOMFilterItem* GetItem(int index) const override { return static_cast<TOMFilterItem*>(TOMClass::GetItem(index)); }
};

class TOMFilterRelationItem : public TOMObject {
public:
    VX_CLASS_INFO()
};

class TOMFilterRelations : public TOMClass {
public:
    VX_CLASS_INFO()
    TOMFilterRelations() : TOMClass(TOMFilterRelationItem::StaticClass(), "", 0, nullptr) {}
    TOMFilterRelationItem* GetItem(int index) const override {
        return static_cast<TOMFilterRelationItem*>(TOMClass::GetItem(index));
    }
};

class TOMFilter : public TOMModel {
public:
    VX_CLASS_INFO()
    explicit TOMFilter(TComponent* owner = nullptr) : TOMModel(owner) {}
    ~TOMFilter() override;
    // Both pointers stay null until AfterConstruction runs. The filter frees the collections
    // itself, since they are built without an owner.
    TOMFilterItems* FilterItems = nullptr;
    TOMFilterRelations* FilterRelations = nullptr;

    void AfterConstruction() override;
    void BeforeDestruction() override;
    virtual void Clear();
    virtual TOMFilterItem* AddItem(const std::string& propertyName, TFilterCondition condition, const Variant& value);
};

}  // namespace vx
