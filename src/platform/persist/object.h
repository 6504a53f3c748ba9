#pragma once
// The persistence bases the data classes build on: TObject (class descriptor and two-step lifecycle),
// TPersistent (assignment, the extra-property hook), TComponent (name, owner), TCollection and its items.
//
// Lifecycle: constructors only initialise fields. Construct<T>() and TClassInfo::Create() run the constructor
// and then AfterConstruction, where virtual set-up belongs. FreeObject() runs BeforeDestruction first; when that
// raises, the object stays alive and untouched, and the exception goes to the caller. Code never deletes a
// TObject directly.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/persist/type_info.h"
#include "platform/rtl/stream.h"

namespace vx {

VX_DECLARE_EXCEPTION(EPropertyError, Exception);  // unknown property, read-only property
VX_DECLARE_EXCEPTION(EPropertyConvertError, Exception);
VX_DECLARE_EXCEPTION(EListError, Exception);  // index out of range
VX_DECLARE_EXCEPTION(EComponentError, Exception);
VX_DECLARE_EXCEPTION(EClassNotFound, EReadError);

#define VX_CLASS_INFO()                                  \
    static const ::vx::TClassInfo& StaticClass();        \
    const ::vx::TClassInfo& ClassType() const override { \
        return StaticClass();                            \
    }

class TObject {
public:
    TObject() = default;
    virtual ~TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;

    static const TClassInfo& StaticClass();
    virtual const TClassInfo& ClassType() const { return StaticClass(); }
    const std::string& ClassName() const { return ClassType().Name(); }
    bool InheritsFrom(const TClassInfo& c) const { return ClassType().InheritsFrom(c); }

    virtual void AfterConstruction() {}
    // May raise to refuse destruction; the object then stays alive.
    virtual void BeforeDestruction() {}
};

// BeforeDestruction, then destruction. Nothing for nullptr.
void FreeObject(TObject* obj);
// Frees and clears the reference; the reference stays when destruction is refused.
template <class T>
void FreeAndNil(T*& ref) {
    FreeObject(ref);
    ref = nullptr;
}

template <class T, class... A>
T* Construct(A&&... args) {
    std::unique_ptr<T> obj(new T(std::forward<A>(args)...));
    obj->AfterConstruction();
    return obj.release();
}

// The extra-property hook: a class names the binary properties it writes beyond its published ones.
class TFiler {
public:
    virtual ~TFiler() = default;
    using Reader = std::function<void(TStream&)>;
    using Writer = std::function<void(TStream&)>;
    virtual void DefineBinaryProperty(const std::string& name, const Reader& read, const Writer& write,
                                      bool hasData) = 0;
};

class TPersistent : public TObject {
public:
    VX_CLASS_INFO()
    // The platform's assignment: the source's AssignTo decides; raises EConvertError when no one can.
    virtual void Assign(const TPersistent* source);
    virtual void DefineProperties(TFiler&) {}
    virtual TPersistent* GetOwner() const { return nullptr; }

protected:
    virtual void AssignTo(TPersistent* dest) const;
};

class TComponent : public TPersistent {
public:
    VX_CLASS_INFO()
    explicit TComponent(TComponent* owner = nullptr);
    ~TComponent() override;

    const std::string& Name() const { return name_; }
    virtual void SetName(const std::string& name) { name_ = name; }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    TComponent* Owner() const { return owner_; }
    TPersistent* GetOwner() const override { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;
    TComponent* FindComponent(const std::string& name) const;  // case-insensitive
    void InsertComponent(TComponent* c);
    void RemoveComponent(TComponent* c);
    bool IsDestroying() const { return destroying_; }

private:
    std::string name_;
    int tag_ = 0;
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    bool destroying_ = false;
};

class TCollection;

class TCollectionItem : public TPersistent {
public:
    VX_CLASS_INFO()
    TCollectionItem() = default;
    ~TCollectionItem() override;

    TCollection* Collection() const { return collection_; }
    // Leaves the current collection (if any) and joins the given one at its end.
    virtual void SetCollection(TCollection* value);
    int Index() const;
    void SetIndex(int value);  // moves the item inside its collection
    int ID() const { return id_; }
    virtual std::string GetDisplayName() const { return ClassName(); }
    TPersistent* GetOwner() const override;

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
    int id_ = 0;
};

enum class TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollection : public TPersistent {
public:
    VX_CLASS_INFO()
    explicit TCollection(const TClassInfo& itemClass) : itemClass_(&itemClass) {}
    ~TCollection() override;

    const TClassInfo& ItemClass() const { return *itemClass_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TCollectionItem* Items(int index) const;
    // Creates an item of the item class in this collection (construction, AfterConstruction).
    virtual TCollectionItem* Add();
    // Frees every item, last first (through FreeObject).
    virtual void Clear();
    void Delete(int index);
    TCollectionItem* FindItemID(int id) const;
    // The platform's assignment of a collection: clears, then one Add + Assign per source item.
    void Assign(const TPersistent* source) override;
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate() { --updateCount_; }

protected:
    virtual void Notify(TCollectionItem*, TCollectionNotification) {}

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);
    void MoveItem(int from, int to);

    const TClassInfo* itemClass_;
    std::vector<TCollectionItem*> items_;
    int nextId_ = 0;
    int updateCount_ = 0;
};

class TOwnedCollection : public TCollection {
public:
    VX_CLASS_INFO()
    TOwnedCollection(TPersistent* owner, const TClassInfo& itemClass) : TCollection(itemClass), owner_(owner) {}
    TPersistent* GetOwner() const override { return owner_; }

private:
    TPersistent* owner_;
};

template <class T>
T* CreateItem(TCollection* collection) {
    std::unique_ptr<T> item(new T());
    if (collection) item->SetCollection(collection);
    item->AfterConstruction();
    return item.release();
}

}  // namespace vx
