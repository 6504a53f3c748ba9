#pragma once
// The extended object model: TXOMObject (every data object) and TXOMClass (every class collection), with
// marking, a lock per class, a maximum number of objects, a cursor, sorting, referential integrity and
// change notification. Models and relations are in xom_model.h, the notifiers in xom_notify.h.
//
// Data classes set defaults and create owned sub-objects in an AfterConstruction override that calls the
// inherited one first, describe their properties once per type in DescribeProps, and clean up in a
// BeforeDestruction override that calls the inherited one.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "framework/om.h"
#include "framework/om_prop_engine.h"
#include "platform/persist/method.h"

namespace vx {

class EXOMError : public Exception {
public:
    EXOMError(const std::string& message, int code) : Exception(message), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

VX_DECLARE_EXCEPTION(ERIFailed, Exception);

class TXOMClass;
class TXOMModel;
class TXOMNotifiers;
class TModelClass;
class TModelRelations;
class TOMFilter;

// Notification kinds.
enum TXOMNotifyKind : uint8_t {
    nkAdded = 0,
    nkRemoved = 1,
    nkObjectValidated = 2,
    nkPropertyChanged = 3,
    nkPropertyValidated = 4,
    nkDestroyed = 11,
};

// sender, notified object (the class itself for kind 11), class, property name, kind.
using TXOMNotifyEvent = TEvent<void(TObject*, TObject*, TXOMClass*, const std::string&, uint8_t)>;
// descriptor, message to fill; returns whether the value is valid.
using TXOMValidateEvent = TEvent<bool(const TOMProp*, std::string&)>;

// Relation flags and deletion rules.
inline constexpr uint8_t kRelationRestrict = 2;
inline constexpr uint8_t kRelationCascade = 4;

class TXOMObject : public TOMObject {
public:
    VX_CLASS_INFO()
    TXOMObject() = default;

    bool Marked() const { return marked_; }
    void SetMarked(bool value) { marked_ = value; }
    TXOMValidateEvent OnValidate;

    TXOMObject* GetSource() { return dynamic_cast<TXOMObject*>(TOMObject::GetSource()); }
    TXOMObject* GetTarget() { return dynamic_cast<TXOMObject*>(TOMObject::GetTarget()); }
    TXOMObject* GetTarget2() { return dynamic_cast<TXOMObject*>(TOMObject::GetTarget2()); }

    void AfterConstruction() override;
    void BeforeDestruction() override;
    void AssignFrom(const TPersistent* source) override;

    virtual void ApplyDefaults();
    virtual int PropCount();
    virtual TOMProp* GetProp(int index);
    virtual void SetClassItem(int index, TXOMObject* value);
    virtual TOMProp* FindProp(const std::string& name);
    virtual std::string ToText() const;
    virtual std::string SourceText();
    virtual std::string TargetText();
    virtual int GetObjectTag() const { return objectTag_; }
    virtual bool IsUpdated() const { return State() == omUpdated; }
    virtual void DescribeProps() {}
    virtual TOMProp* DefineProp(const std::string& name, uint8_t typeCode);
    virtual void Notify(TObject* sender, const TOMProp* prop, uint8_t kind, bool async);
    virtual TXOMClass* GetXOMClass() const;
    virtual void RenewGUID();
    virtual TXOMObject* MoveToClass(TXOMClass* dest, bool force);
    virtual TXOMObject* CopyToClass(TXOMClass* dest, bool asNew);
    virtual TXOMObject* CloneToClass(TXOMClass* dest, bool force);
    virtual void AssignBase(const TPersistent* source) { TOMObject::AssignFrom(source); }
    virtual void AssignProps(const TPersistent* source, bool mode);
    virtual void AssignKeepGUID(const TPersistent* source);
    virtual std::string GetTargetProps();
    virtual void SetTargetProps(const std::string& text);
    virtual bool Mark() {
        marked_ = true;
        return true;
    }
    virtual bool Unmark() {
        marked_ = false;
        return false;
    }
    virtual bool Validate(TObject* sender, std::string& message, const TOMProp* prop);
    virtual void GetProps(TPropList& dest, TTypeCodes codes);
    virtual TOMProp* FindPropByName(const std::string& name);
    virtual int CountRelationProps(int filter);
    virtual int RelationCount();
    virtual bool CanDelete(std::string& message);
    virtual bool CanDeleteWith8(std::string& message);
    virtual bool CanDeleteWith10(std::string& message);

private:
    bool marked_ = false;
    bool destroying_ = false;
    int propCountCache_ = -1;
    int objectTag_ = -1;
};

// Referential integrity: whether the object may go under the rules (only bit 2 has an effect); the message
// receives the refusing relation's name.
bool CheckDeleteAllowed(TXOMClass* cls, TXOMObject* obj, int rules, std::string& message);
// Frees the links of cascading relations in which the object is source or target.
void CascadeDelete(TXOMClass* cls, TXOMObject* obj, int rules);

// Creation flags of a class.
inline constexpr int kClassOwnFilter = 1;
inline constexpr int kClassOwnRelations = 2;
inline constexpr int kClassOwnNotifiers = 4;

class TXOMClass : public TOMClass {
public:
    VX_CLASS_INFO()
    // owner: the model (which registers the class and frees it), or a data object, or nothing.
    TXOMClass(const TClassInfo& itemClass, std::string name, int flags, TPersistent* owner);
    ~TXOMClass() override;

    int MaxObjects = -1;
    TModelClass* ModelClassEntry = nullptr;
    TXOMNotifiers* Notifiers = nullptr;
    bool Clearing = false;
    bool NotifyChanges = false;
    TOMFilter* Filter = nullptr;
    bool FilterActive = false;
    int ClassTag = -1;
    bool DefaultMarked = false;
    int Cursor = -1;
    TModelRelations* Relations = nullptr;
    std::recursive_mutex ClassLock;
    int CreationFlags() const { return flags_; }

    void AfterConstruction() override;
    void BeforeDestruction() override;
    void Assign(const TPersistent* source) override;
    void ObjectAdded(TObject* sender, TOMObject* obj) override;
    void ObjectChanged(TObject* sender, TOMObject* obj, const TOMProp* prop) override;
    void ObjectRemoved(TObject* sender, TOMObject* obj) override;

    TXOMObject* GetItem(int index) const override { return static_cast<TXOMObject*>(TOMClass::GetItem(index)); }
    void SetItem(int index, TOMObject* value) override { TOMClass::SetItem(index, value); }
    virtual TXOMObject* First();
    virtual TXOMObject* Last();
    virtual TXOMObject* Next();
    virtual TXOMObject* Prior();
    virtual bool NotifyEnabled() const;
    virtual int PropCount();
    virtual TModelRelations* GetRelations();
    virtual TOMProp* GetProp(int index);
    virtual std::string ToText() const;
    virtual int GetClassTag() const { return ClassTag; }
    virtual void SetDefaultMarked(bool value);
    virtual void SetMarkedAll(bool value);
    virtual void DescribeProps() {}
    virtual void Lock() { ClassLock.lock(); }
    virtual void Unlock() { ClassLock.unlock(); }
    // Direction 0 ascending, 1 descending; names are property names.
    virtual void Sort(const std::vector<std::string>& propNames, int direction);
    virtual void DeleteByGUID(const std::string& guid);
    virtual void Exchange(int i, int j);
    virtual bool IsFull() const { return MaxObjects >= 0 && Count() >= MaxObjects; }
    // A new object (state omInserted, Marked as DefaultMarked); EXOMError 100 when the class is full.
    virtual TXOMObject* AddObject();
    virtual TXOMModel* GetXOMModel() const;
    // Frees every object without referential checks or removal notifications.
    void Clear() override;
    virtual void MergeInto(TXOMClass* dest);
    virtual bool MarkAll();
    virtual bool UnmarkAll();
    virtual int CountMarked();
    virtual int CountUnmarked();
    virtual void GetProps(TPropList& dest, TTypeCodes codes);
    virtual TOMProp* FindProp(const std::string& name);
    virtual TOMProp* DefineProp(const std::string& name, uint8_t typeCode);
    virtual void AddNotifier(const TXOMNotifyEvent& handler);
    virtual void CopyNotifiers(TXOMClass* source);
    virtual void RemoveNotifier(const TXOMNotifyEvent& handler);
    virtual void Notify(TObject* sender, TObject* obj, TXOMClass* cls, const TOMProp* prop, uint8_t kind, bool async);

private:
    bool Matches(TXOMObject* obj);
    int flags_;
};

// Typed item access for a class collection of Item.
template <class Item, class Base = TXOMClass>
class TXOMClassOf : public Base {
public:
    using Base::Base;
    Item* GetItem(int index) const override { return static_cast<Item*>(Base::GetItem(index)); }
    Item* AddObject() override { return static_cast<Item*>(Base::AddObject()); }
};

// The sorter: a stateless object.
class TXOMQuickSort {
public:
    virtual ~TXOMQuickSort() = default;
    virtual void SortIntegers(std::vector<int>& values);
    // caseFlag bit 0 set: compare texts as they are; else upper-cased.
    virtual void Sort(TXOMClass* cls, const std::vector<std::string>& propNames, int direction, int caseFlag);
};

// The text of one property in a sort key (exposed for tests of the key layout).
std::string SortKeyPart(const TOMProp* prop, const TObject* obj);

}  // namespace vx
