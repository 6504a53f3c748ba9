/*
 * Implements ownership, assignment and destruction for the persistent bases. Owners and
 * collections hold plain pointers to their children and each child points back, so insertion and
 * removal must change both sides together. Destruction goes through FreeObject, which lets an
 * object refuse; only a dying owner or collection overrides the refusal. A child's destructor
 * detaches it from its parent, and the loops that free children depend on this.
 */
#include "platform/persist/object.h"

#include <algorithm>

#include "platform/persist/class_builder.h"
#include "platform/persist/detail/text_case.h"

namespace vx {

const TClassInfo& TObject::StaticClass() {
    // The function-local static registers the class once, on first use, even with several threads.
    // Descendants pass their parent's StaticClass() as an argument, so a parent is registered
    // before its children.
    static const TClassInfo& info = TClassBuilder<TObject>("TObject", nullptr).Register();
    return info;
}

void FreeObject(TObject* obj) {
    if (!obj) return;
    obj->BeforeDestruction();  // may refuse; the object then stays as it was
    delete obj;
}

// --- TPersistent

const TClassInfo& TPersistent::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TPersistent>("TPersistent", &TObject::StaticClass()).Register();
    return info;
}

// Control passes to the source: its AssignTo gets this object as the destination and copies what
// it knows how to copy. The base AssignTo only raises, so a class supports assignment by
// overriding Assign, AssignTo or both.
void TPersistent::Assign(const TPersistent* source) {
    if (source) {
        source->AssignTo(this);
        return;
    }
    throw EConvertError("Cannot assign a nil to a " + ClassName());
}

void TPersistent::AssignTo(TPersistent* dest) const {
    // A null dest is named "nil" in the message rather than dereferenced.
    throw EConvertError("Cannot assign a " + ClassName() + " to a " + (dest ? dest->ClassName() : "nil"));
}

// --- TComponent

const TClassInfo& TComponent::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TComponent>("TComponent", &TPersistent::StaticClass())
                                        .Str("Name", &TComponent::Name, &TComponent::SetName)
                                        .Stored(false)
                                        .Int("Tag", &TComponent::Tag, &TComponent::SetTag)
                                        .Default(0)
                                        .Register();
    return info;
}

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    destroying_ = true;
    while (!components_.empty()) {
        TComponent* c = components_.back();
        // The child is unlinked from both sides before it is freed. Its destructor then finds no
        // owner and does not call RemoveComponent on the list being emptied here.
        components_.pop_back();
        c->owner_ = nullptr;
        try {
            FreeObject(c);
        } catch (...) {
            // Reached when BeforeDestruction raises. The exception must not leave this destructor,
            // since that would end the process.
            delete c;  // an owner going away takes its components with it
        }
    }
    if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return components_[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    // Unnamed components have an empty name, so without this test an empty search would return the
    // first of them.
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (detail::SameTextAscii(c->Name(), name)) return c;
    return nullptr;
}

// Moves the component when it already has another owner, so it is never in two lists and cannot be
// freed twice. Null, or a component already owned here, changes nothing.
void TComponent::InsertComponent(TComponent* c) {
    if (!c || c->owner_ == this) return;
    if (c->owner_) c->owner_->RemoveComponent(c);
    components_.push_back(c);
    c->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* c) {
    auto it = std::find(components_.begin(), components_.end(), c);
    // A component that is not in this list is left alone, so its link to another owner survives.
    if (it == components_.end()) return;
    components_.erase(it);
    c->owner_ = nullptr;
}

// --- TCollectionItem

const TClassInfo& TCollectionItem::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TCollectionItem>("TCollectionItem", &TPersistent::StaticClass()).Register();
    return info;
}

TCollectionItem::~TCollectionItem() {
    if (collection_) collection_->RemoveItem(this);
}

// RemoveItem clears collection_ before InsertItem sets the new one. Joining another collection
// gives the item a new ID, drawn from that collection's counter.
void TCollectionItem::SetCollection(TCollection* value) {
    if (collection_ == value) return;
    if (collection_) collection_->RemoveItem(this);
    if (value) value->InsertItem(this);
}

// Searches the list each time, so the cost grows with the collection; -1 means the item is in no
// collection.
int TCollectionItem::Index() const {
    if (!collection_) return -1;
    const auto& items = collection_->items_;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int value) {
    int current = Index();
    // An item outside any collection has index -1 and is skipped, which also keeps collection_
    // from being used while null.
    if (current >= 0 && current != value) collection_->MoveItem(current, value);
}

TPersistent* TCollectionItem::GetOwner() const {
    return collection_;
}

// --- TCollection

const TClassInfo& TCollection::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TCollection>("TCollection", &TPersistent::StaticClass()).Register();
    return info;
}

const TClassInfo& TOwnedCollection::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TOwnedCollection>("TOwnedCollection", &TCollection::StaticClass()).Register();
    return info;
}

TCollection::~TCollection() {
    ++updateCount_;
    while (!items_.empty()) {
        TCollectionItem* item = items_.back();
        try {
            // Unlike in ~TComponent, the item stays listed here: its own destructor takes it out
            // through RemoveItem, and that is what ends the loop. Derived parts of the collection
            // are already gone, so Notify reaches the base version, which does nothing.
            FreeObject(item);
        } catch (...) {
            delete item;  // a collection going away takes its items with it
        }
    }
}

TCollectionItem* TCollection::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<size_t>(index)];
}

TCollectionItem* TCollection::Add() {
    TObject* obj = itemClass_->Create(this);
    // The cast is unchecked, so the item class must describe a descendant of TCollectionItem.
    return static_cast<TCollectionItem*>(obj);
}

void TCollection::Clear() {
    BeginUpdate();
    try {
        while (!items_.empty()) FreeObject(items_.back());
    } catch (...) {
        // An item that refuses destruction stops the clearing: it and the items before it stay,
        // those after it are gone. The update count is restored before the exception goes on.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::Delete(int index) {
    // Items raises EListError for a bad index before anything is freed.
    FreeObject(Items(index));
}

TCollectionItem* TCollection::FindItemID(int id) const {
    for (TCollectionItem* item : items_)
        if (item->id_ == id) return item;
    return nullptr;
}

void TCollection::Assign(const TPersistent* source) {
    const auto* src = dynamic_cast<const TCollection*>(source);
    if (!src) {
        // Null or a source that is not a collection takes the general route: null raises
        // EConvertError, another object may still convert through its AssignTo.
        TPersistent::Assign(source);
        return;
    }
    Clear();
    for (TCollectionItem* item : src->items_) Add()->Assign(item);
}

void TCollection::InsertItem(TCollectionItem* item) {
    items_.push_back(item);
    item->collection_ = this;
    // IDs only count up and are not reused: after items 0, 1 and 2, deleting 1 and adding another
    // gives 3. The ID and the back link are set before Notify so that a handler sees a complete
    // item.
    item->id_ = nextId_++;
    Notify(item, TCollectionNotification::cnAdded);
}

void TCollection::RemoveItem(TCollectionItem* item) {
    // Notify runs first, while the item still has its index and its collection.
    Notify(item, TCollectionNotification::cnExtracting);
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it != items_.end()) items_.erase(it);
    item->collection_ = nullptr;
}

// The target is clamped to the list, and from must be a valid index, as SetIndex ensures. Because
// the item is erased before it is inserted, to is its final position: moving 0 to 2 in A B C D
// gives B C A D.
void TCollection::MoveItem(int from, int to) {
    int n = Count();
    if (to < 0) to = 0;
    if (to >= n) to = n - 1;
    TCollectionItem* item = items_[static_cast<size_t>(from)];
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, item);
}

}  // namespace vx
