/*
 * Runs the life of a class collection: set-up after construction, adding and removing objects,
 * walking them with a cursor, marking, and telling subscribers about changes. Additions, changes
 * and removals arrive in the Object... hooks, which pass them to the object's own Notify if
 * NotifyEnabled allows it. Clearing silences removal notices while the whole collection is
 * emptied. ClassLock is recursive because locked methods call one another.
 */
#include "framework/om_filter.h"
#include "framework/xom.h"
#include "framework/xom_model.h"
#include "framework/xom_notify.h"
#include "platform/rtl/sysutils.h"

namespace vx {

const TClassInfo& TXOMClass::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TXOMClass>("TXOMClass", &TOMClass::StaticClass()).Register();
    return info;
}

// The flags are only stored here; the parts they ask for are created in AfterConstruction, when
// the object has its final type.
TXOMClass::TXOMClass(const TClassInfo& itemClass, std::string name, int flags, TPersistent* owner)
    : TOMClass(itemClass, std::move(name), 0, owner), flags_(flags) {}

void TXOMClass::AfterConstruction() {
    TOMClass::AfterConstruction();
    // A class whose items are notifiers gets no notifier list or relations of its own, which keeps
    // this set-up from nesting inside itself.
    const bool notifierItems = ItemClass().InheritsFrom(TXOMNotifier::StaticClass());
    // Guarded, so that running the set-up again (a registry's Reset) creates nothing twice.
    if ((flags_ & kClassOwnFilter) && !Filter) Filter = Construct<TOMFilter>(nullptr);
    MaxObjects = -1;
    if ((flags_ & kClassOwnNotifiers) && !notifierItems && !Notifiers)
        Notifiers = Construct<TXOMNotifiers>("Class Notifiers", nullptr);
    if (TXOMModel* model = GetXOMModel(); model && !ModelClassEntry) ModelClassEntry = model->RegisterClass(this);
    ClassTag = -1;
    DefaultMarked = false;
    Clearing = false;
    // The cast finds a relations collection, which must not create another one inside itself. It
    // works here because the derived constructors have already finished.
    if ((flags_ & kClassOwnRelations) && !dynamic_cast<TModelRelations*>(this) && !notifierItems && !Relations)
        Relations = Construct<TModelRelations>("rels: " + Name());
    PropertiesCollection().RegisterClassProps(*this, false);
    DescribeProps();
    Cursor = -1;
}

void TXOMClass::BeforeDestruction() {
    // This has to go out first: once NotifyChanges is false, Notify returns without dispatching
    // anything.
    Notify(nullptr, this, this, nullptr, nkDestroyed, true);
    NotifyChanges = false;
    Clearing = true;
    TOMClass::BeforeDestruction();
}

TXOMClass::~TXOMClass() {
    // Set here too, so that removals stay silent even if BeforeDestruction did not run. The items
    // are freed in this destructor because in the base one a virtual ObjectRemoved call would no
    // longer reach this class's override.
    Clearing = true;
    NotifyChanges = false;
    while (Count() > 0) {
        TCollectionItem* item = Items(Count() - 1);
        try {
            FreeObject(item);
        } catch (...) {
            // An item whose orderly release throws is deleted directly, so that one failure does
            // not stop the others from being freed.
            delete item;
        }
    }
    std::lock_guard<std::recursive_mutex> guard(ClassLock);
    delete Filter;
    Filter = nullptr;
    if (TXOMModel* model = GetXOMModel()) model->UnregisterClass(this);
    delete Relations;
    Relations = nullptr;
    delete Notifiers;
    Notifiers = nullptr;
}

void TXOMClass::Assign(const TPersistent* source) {
    if (source == this) return;  // assigning a class from itself leaves it unchanged
    TOMClass::Assign(source);
    // The old objects go before the copies come in, so the result replaces the content and does
    // not add to it. A source that is not a TXOMClass leaves the collection empty.
    Clear();
    if (const auto* src = dynamic_cast<const TXOMClass*>(source))
        for (int i = 0; i < src->Count(); ++i) src->GetItem(i)->CopyToClass(this, true);
}

void TXOMClass::ObjectAdded(TObject* sender, TOMObject* obj) {
    TOMClass::ObjectAdded(sender, obj);
    if (auto* x = dynamic_cast<TXOMObject*>(obj); x && NotifyEnabled()) x->Notify(sender, nullptr, nkAdded, false);
}

void TXOMClass::ObjectChanged(TObject* sender, TOMObject* obj, const TOMProp* prop) {
    TOMClass::ObjectChanged(sender, obj, prop);
    if (auto* x = dynamic_cast<TXOMObject*>(obj); x && NotifyEnabled())
        x->Notify(sender, prop, nkPropertyChanged, false);
}

void TXOMClass::ObjectRemoved(TObject* sender, TOMObject* obj) {
    TOMClass::ObjectRemoved(sender, obj);
    if (!obj) return;
    std::lock_guard<std::recursive_mutex> guard(ClassLock);
    auto* x = dynamic_cast<TXOMObject*>(obj);
    // Delivered at once, while the object is still whole and in its class: queued, it would only be dropped
    // again below, and the subscriber would never learn that the object went.
    if (!Clearing && x && NotifyEnabled()) x->Notify(sender, nullptr, nkRemoved, false);
    obj->SetCollection(nullptr);
    // Also while clearing: no queued delivery may point at a freed object.
    NotifyThread().PurgeObject(obj);
}

// An object matches when every filter item does; no filter or an empty item list accepts it, and
// an unknown property name rejects it. If either value is a string, both are compared as
// upper-cased text, so "abc" matches "ABC" and the number 5 matches "5".
bool TXOMClass::Matches(TXOMObject* obj) {
    if (!Filter || !Filter->FilterItems) return true;
    for (int i = 0; i < Filter->FilterItems->Count(); ++i) {
        TOMFilterItem* f = Filter->FilterItems->GetItem(i);
        TOMProp* p = obj->FindProp(f->PropertyName);
        if (!p) return false;
        Variant mine = GetPropVariant(p, obj);
        Variant wanted = f->Value;
        if (mine.IsString() || wanted.IsString()) {
            mine = Variant(AnsiUpperCase(VarToStr(mine)));
            wanted = Variant(AnsiUpperCase(VarToStr(wanted)));
        }
        if (!VarSameValue(mine, wanted)) return false;
    }
    return true;
}

// An empty class resets the cursor to -1, but a filter that matches nothing returns null and
// leaves the cursor where it was.
TXOMObject* TXOMClass::First() {
    if (Count() == 0) {
        Cursor = -1;
        return nullptr;
    }
    if (!FilterActive) {
        Cursor = 0;
        return GetItem(0);
    }
    for (int i = 0; i < Count(); ++i)
        if (Matches(GetItem(i))) return GetItem(Cursor = i);
    return nullptr;
}

TXOMObject* TXOMClass::Last() {
    if (Count() == 0) {
        Cursor = -1;
        return nullptr;
    }
    if (!FilterActive) {
        Cursor = Count() - 1;
        return GetItem(Cursor);
    }
    for (int i = Count() - 1; i >= 0; --i)
        if (Matches(GetItem(i))) return GetItem(Cursor = i);
    return nullptr;
}

// Without a filter the end is not reported by null: with 3 objects and the cursor at 2, Last
// returns object 2 again. With a filter, null means no further match and the cursor stays.
TXOMObject* TXOMClass::Next() {
    if (Count() == 0) {
        Cursor = -1;
        return nullptr;
    }
    int from = Cursor < 0 ? 0 : Cursor;
    if (!FilterActive) {
        if (from + 1 < Count()) {
            Cursor = from + 1;
            return GetItem(Cursor);
        }
        return Last();
    }
    for (int i = Cursor + 1; i < Count(); ++i)
        if (Matches(GetItem(i))) return GetItem(Cursor = i);
    return nullptr;
}

TXOMObject* TXOMClass::Prior() {
    if (Count() == 0) {
        Cursor = -1;
        return nullptr;
    }
    int from = Cursor < 0 ? 0 : Cursor;
    if (!FilterActive) {
        if (from - 1 >= 0 && from - 1 < Count()) {
            Cursor = from - 1;
            return GetItem(Cursor);
        }
        return First();
    }
    // The cursor can lie past the end after deletions; with the cursor at 7 and 3 objects left,
    // the search starts at index 2.
    for (int i = std::min(Cursor, Count()) - 1; i >= 0; --i)
        if (Matches(GetItem(i))) return GetItem(Cursor = i);
    return nullptr;
}

// Both switches must be on: the class's own and, if a model owns it, the model's. A class without
// a model depends on its own alone.
bool TXOMClass::NotifyEnabled() const {
    if (!NotifyChanges) return false;
    TXOMModel* model = GetXOMModel();
    return !(model && !model->NotificationsOn);
}

int TXOMClass::PropCount() {
    return PropEngine().CountProps(ClassType());
}

// The same list is emptied and refilled on each call, so an earlier result does not survive the
// next one. It is null if the class has no relations list, and empty if it has no model.
TModelRelations* TXOMClass::GetRelations() {
    if (!Relations) return nullptr;
    Relations->Clear();
    if (TXOMModel* model = GetXOMModel()) model->GetRelations(this, Relations, 7);
    return Relations;
}

TOMProp* TXOMClass::GetProp(int index) {
    return PropertiesCollection().GetPropAt(ClassType(), index);
}

std::string TXOMClass::ToText() const {
    return ObjectToText(ClassType(), this, Name());
}

// Sets the mark for objects still to be added by AddObject as well as for those already present.
void TXOMClass::SetDefaultMarked(bool value) {
    DefaultMarked = value;
    SetMarkedAll(value);
}

void TXOMClass::SetMarkedAll(bool value) {
    std::lock_guard<std::recursive_mutex> guard(ClassLock);
    for (int i = 0; i < Count(); ++i) GetItem(i)->SetMarked(value);
}

void TXOMClass::Sort(const std::vector<std::string>& propNames, int direction) {
    TXOMQuickSort sorter;
    // The final 0 makes the sorter compare texts upper-cased.
    sorter.Sort(this, propNames, direction, 0);
}

void TXOMClass::DeleteByGUID(const std::string& guid) {
    if (TOMObject* obj = FindByGUID(guid)) FreeObject(obj);
}

void TXOMClass::Exchange(int i, int j) {
    if (i < 0 || j < 0 || i >= Count() || j >= Count() || i == j) return;
    int lo = std::min(i, j), hi = std::max(i, j);
    // Moving the later object down shifts those between up by one, so the earlier one is then at
    // lo + 1. Exchanging 1 and 3 in A B C D gives A D B C, then A D C B.
    GetItem(hi)->SetIndex(lo);
    GetItem(lo + 1)->SetIndex(hi);
}

TXOMObject* TXOMClass::AddObject() {
    std::lock_guard<std::recursive_mutex> guard(ClassLock);
    // Checked under the same lock as the addition, so two threads cannot both take the last place.
    // A maximum of 0 refuses every object, while -1 sets no limit.
    if (IsFull()) throw EXOMError(ToText() + ": Maximum number of objects reached.", 100);
    auto* obj = dynamic_cast<TXOMObject*>(Add());
    if (!obj) throw EListError("Class " + Name() + " does not hold extended objects");
    obj->SetMarked(DefaultMarked);
    return obj;
}

TXOMModel* TXOMClass::GetXOMModel() const {
    return dynamic_cast<TXOMModel*>(GetOwner());
}

void TXOMClass::Clear() {
    std::lock_guard<std::recursive_mutex> guard(ClassLock);
    // The earlier value is restored, not false, so a Clear during destruction does not switch
    // removal notices back on; the catch restores it after a failure too.
    bool previous = Clearing;
    Clearing = true;
    try {
        TOMClass::Clear();
    } catch (...) {
        Clearing = previous;
        throw;
    }
    Clearing = previous;
}

void TXOMClass::MergeInto(TXOMClass* dest) {
    TOMService::MergeMissing(this, dest);
}

bool TXOMClass::MarkAll() {
    SetDefaultMarked(true);
    // The result is the new default mark, not a sign of success: true here, false from UnmarkAll.
    return DefaultMarked;
}

bool TXOMClass::UnmarkAll() {
    SetDefaultMarked(false);
    return DefaultMarked;
}

int TXOMClass::CountMarked() {
    std::lock_guard<std::recursive_mutex> guard(ClassLock);
    int n = 0;
    for (int i = 0; i < Count(); ++i) n += GetItem(i)->Marked() ? 1 : 0;
    return n;
}

int TXOMClass::CountUnmarked() {
    std::lock_guard<std::recursive_mutex> guard(ClassLock);
    // CountMarked locks ClassLock again, which works only because the mutex is recursive; holding
    // it here keeps both counts consistent.
    return Count() - CountMarked();
}

void TXOMClass::GetProps(TPropList& dest, TTypeCodes codes) {
    PropEngine().CollectProps(*this, dest, codes, true);
}

TOMProp* TXOMClass::FindProp(const std::string& name) {
    return PropEngine().FindProp(ClassType(), name);
}

TOMProp* TXOMClass::DefineProp(const std::string& name, uint8_t typeCode) {
    return PropEngine().DefineProp(*this, name, typeCode);
}

void TXOMClass::AddNotifier(const TXOMNotifyEvent& handler) {
    // Without a notifier list or an assigned handler the request is ignored silently. The list has
    // its own lock, separate from the one guarding the objects.
    if (!Notifiers || !handler.Assigned()) return;
    std::lock_guard<std::recursive_mutex> guard(Notifiers->ClassLock);
    Notifiers->Add(handler);
}

void TXOMClass::CopyNotifiers(TXOMClass* source) {
    if (!source || !source->Notifiers) return;
    // Goes through AddNotifier, so each handler gets the same checks and lock, and nothing is
    // copied if this class has no list.
    for (int i = 0; i < source->Notifiers->Count(); ++i) AddNotifier(source->Notifiers->GetItem(i)->Handler);
}

void TXOMClass::RemoveNotifier(const TXOMNotifyEvent& handler) {
    if (!Notifiers || !handler.Assigned()) return;
    std::lock_guard<std::recursive_mutex> guard(Notifiers->ClassLock);
    Notifiers->Remove(handler);
}

void TXOMClass::Notify(TObject* sender, TObject* obj, TXOMClass* cls, const TOMProp* prop, uint8_t kind, bool async) {
    if (!NotifyEnabled() || !Notifiers) return;
    Notifiers->Dispatch(sender, obj, cls, prop, kind, async);
}

}  // namespace vx
