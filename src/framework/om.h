#pragma once
// The object model core: an object (one row), a class collection (one table of one item class) and a model
// (a component that owns class collections and is saved and loaded as a whole).
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/persist/class_builder.h"
#include "platform/persist/object.h"

namespace vx {

// Enumerations: their ordinal order is part of every stored file.
enum TObjectState : uint8_t { omCreated, omInserted, omUpdated, omDeleted };
enum TOMDataType : uint8_t { dtSystem, dtDataIn, dtData, dtDataOut, dtPendingIn, dtTemporary, dtEmpty };
enum TFilterCondition : uint8_t { fcEquals, fcSmallerThen, fcSmallerEqualTo, fcGreaterThen, fcGreaterEqualTo };

const TEnumType& ObjectStateType();
const TEnumType& OMDataTypeType();
const TEnumType& FilterConditionType();

class TOMClass;
class TOMModel;
class TOMProp;

// A new identity in the braced registry form: 38 characters, upper-case hexadecimal groups 8-4-4-4-12.
std::string NewObjectGuid();

// The object-model clock: always 0.0, so time stamps stay 0 unless a caller sets them.
double GetTimeStamp();
std::recursive_mutex& ObjectModelLock();

class TOMObject : public TCollectionItem {
public:
    VX_CLASS_INFO()
    TOMObject();

    const std::string& GUID() const { return guid_; }
    void SetGUID(const std::string& value);  // OldGUID takes the previous value
    const std::string& OldGUID() const { return oldGuid_; }
    const std::string& Name() const { return name_; }
    const std::string& SourceGUID() const { return sourceGuid_; }
    const std::string& TargetGUID() const { return targetGuid_; }
    const std::string& Target2GUID() const { return target2Guid_; }
    TObjectState State() const { return state_; }
    void SetState(TObjectState value) { state_ = value; }
    double CreatedAt() const { return createdAt_; }
    void SetCreatedAt(double value) { createdAt_ = value; }
    double ModifiedAt() const { return modifiedAt_; }
    void SetModifiedAt(double value) { modifiedAt_ = value; }
    TOMObject* Origin() const { return origin_; }

    // Lazy resolution against the owning class's link classes.
    TOMObject* GetSource();
    TOMObject* GetTarget();
    TOMObject* GetTarget2();

    virtual std::string GetName() const { return name_; }
    virtual void SetText(const std::string& value) { SetName(value); }
    virtual void SetName(const std::string& value) { name_ = value; }
    virtual void SetSourceGUID(const std::string& value);
    virtual void SetTargetGUID(const std::string& value);
    virtual void SetTarget2GUID(const std::string& value);
    virtual TOMClass* GetOMClass() const;
    virtual void AssignFrom(const TPersistent* source);
    virtual void SetLinks(TOMObject* source, TOMObject* target, TOMObject* target2);
    virtual void MarkDeleted() { state_ = omDeleted; }
    virtual void MarkChanged(TObject* sender, const TOMProp* prop);
    // No destination means the trash bin, which frees the object.
    virtual void MoveTo(TOMClass* dest);
    virtual TOMObject* CopyTo(TOMClass* dest);
    virtual TOMObject* CloneTo(TOMClass* dest);

    void AfterConstruction() override;
    void BeforeDestruction() override;

protected:
    // Copies the link GUIDs as fields, leaving the caches empty (cloning).
    void CopyLinkFields(const TOMObject& from);
    void SetOrigin(TOMObject* value) { origin_ = value; }

private:
    std::string oldGuid_;
    std::string guid_;
    std::string name_;
    std::string sourceGuid_, targetGuid_, target2Guid_;
    TOMObject* source_ = nullptr;
    TOMObject* target_ = nullptr;
    TOMObject* target2_ = nullptr;
    TOMObject* origin_ = nullptr;
    TObjectState state_ = omCreated;
    double createdAt_ = 0.0;
    double modifiedAt_ = 0.0;
};

class TOMClass : public TOwnedCollection {
public:
    VX_CLASS_INFO()
    // owner is a model, a data object owning a sub-collection, or nothing. A model frees its classes.
    TOMClass(const TClassInfo& itemClass, std::string name, uint8_t flag, TPersistent* owner);
    ~TOMClass() override;

    const std::string& GUID() const { return guid_; }
    void SetGUID(const std::string& value) { guid_ = value; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& value) { name_ = value; }
    uint8_t Flag() const { return flag_; }
    TOMClass* SourceClass() const { return sourceClass_; }
    TOMClass* TargetClass() const { return targetClass_; }
    TOMClass* Target2Class() const { return target2Class_; }

    // Copies the name and the link classes only; objects are not copied.
    void Assign(const TPersistent* source) override;
    virtual TOMObject* GetItem(int index) const;
    virtual void SetItem(int index, TOMObject* value);
    virtual void SetLinkClasses(TOMClass* source, TOMClass* target, TOMClass* target2);
    virtual void ObjectAdded(TObject* sender, TOMObject* obj);
    virtual void ObjectChanged(TObject* sender, TOMObject* obj, const TOMProp* prop);
    virtual void ObjectRemoved(TObject* sender, TOMObject* obj);
    virtual TOMObject* FindByGUID(const std::string& guid) const;
    virtual TOMModel* GetModel() const;
    // A new object of the item class, state omInserted.
    TOMObject* Add() override;
    virtual void MergeChanges(TOMClass* changeSet);
    virtual void PostChanges(TOMClass* target);

private:
    std::string guid_;
    std::string name_;
    TOMClass* sourceClass_ = nullptr;
    TOMClass* targetClass_ = nullptr;
    TOMClass* target2Class_ = nullptr;
    uint8_t flag_;
};

class TModelStream : public TMemoryStream {};

class TOMModel : public TComponent {
public:
    VX_CLASS_INFO()
    explicit TOMModel(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TOMModel() override;

    const std::string& Description() const { return description_; }
    void SetDescription(const std::string& value) { description_ = value; }
    TOMDataType OMDataType() const { return dataType_; }
    void SetOMDataType(TOMDataType value) { dataType_ = value; }
    bool Modified() const { return modified_; }
    void SetModified(bool value) { modified_ = value; }

    // A missing file changes nothing and reports nothing.
    virtual void LoadFromFile(const std::string& fileName);
    // Replaces the file atomically; the old content survives any failure.
    virtual void SaveToFile(const std::string& fileName);
    virtual void SaveToStream(TStream& stream);
    virtual std::string GetAsText();
    // The caller owns the stream, positioned at its start.
    virtual TModelStream* SaveToModelStream();
    virtual void SetAsText(const std::string& text);
    virtual void LoadFromStream(TStream& stream);

    // Classes created with this model as owner; freed with the model, last first.
    const std::vector<TOMClass*>& OwnedClasses() const { return ownedClasses_; }

private:
    friend class TOMClass;
    std::string description_;
    TOMDataType dataType_ = dtSystem;
    bool modified_ = false;
    std::vector<TOMClass*> ownedClasses_;
};

// The class of no owner into which objects are moved to be freed.
TOMClass* Trashbin();

// The relation operations of the object-model service.
struct TOMService {
    static void MoveAllObjects(TOMClass* cls, TOMClass* dest);
    static void SelectLinks(TOMClass* relation, TOMObject* source, TOMObject* target, TOMClass* dest,
                            TOMObject* target2);
    // Recursion remembers the objects it has visited, so a cycle of links ends.
    static void CollectTargets(TOMClass* relation, TOMObject* obj, bool recursive, TOMClass* dest);
    static void CollectSources(TOMClass* relation, TOMObject* obj, bool recursive, TOMClass* dest);
    static void MergeMissing(TOMClass* cls, TOMClass* dest);
};

}  // namespace vx
