/*
 * Keeps objects identified by GUID in collections that can belong to a model, resolves the links
 * between them and carries changes from one collection to another. A link is stored as a GUID with
 * a cached pointer, filled on first use through the link classes of the collection that holds the
 * object, so SetLinkClasses has to come before the lookup. Objects report to their collection,
 * which raises the model's modified flag. The object state drives the exchange: PostChanges hands
 * pending objects to a target, and MergeChanges uses up such a change set.
 */
#include "framework/om.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/persist/component_io.h"

namespace vx {

const TEnumType& ObjectStateType() {
    static const TEnumType t{"TObjectState", {"omCreated", "omInserted", "omUpdated", "omDeleted"}};
    return t;
}
const TEnumType& OMDataTypeType() {
    static const TEnumType t{"TOMDataType",
                             {"dtSystem", "dtDataIn", "dtData", "dtDataOut", "dtPendingIn", "dtTemporary", "dtEmpty"}};
    return t;
}
const TEnumType& FilterConditionType() {
    static const TEnumType t{"TFilterCondition",
                             {"fcEquals", "fcSmallerThen", "fcSmallerEqualTo", "fcGreaterThen", "fcGreaterEqualTo"}};
    return t;
}

// Recursive, so a thread that already holds the lock can call GetTimeStamp, which takes it again.
std::recursive_mutex& ObjectModelLock() {
    static std::recursive_mutex lock;
    return lock;
}

double GetTimeStamp() {
    std::lock_guard<std::recursive_mutex> guard(ObjectModelLock());
    return 0.0;
}

// --- TOMObject

const TClassInfo& TOMObject::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TOMObject>("TOMObject", &TCollectionItem::StaticClass())
            .Str("GUID", &TOMObject::GUID, &TOMObject::SetGUID)
            .Str("Name", &TOMObject::Name, &TOMObject::SetName)
            .Str("SourceGUID", &TOMObject::SourceGUID, &TOMObject::SetSourceGUID)
            .Str("TargetGUID", &TOMObject::TargetGUID, &TOMObject::SetTargetGUID)
            .Str("Target2GUID", &TOMObject::Target2GUID, &TOMObject::SetTarget2GUID)
            .Enum<TObjectState>("State", ObjectStateType(), &TOMObject::State, &TOMObject::SetState)
            .DateTime("CreatedAt", &TOMObject::CreatedAt, &TOMObject::SetCreatedAt)
            .DateTime("ModifiedAt", &TOMObject::ModifiedAt, &TOMObject::SetModifiedAt)
            .Register();
    return info;
}

// guid_ is initialised from oldGuid_, so oldGuid_ must be declared before it. A new object is its
// own origin until CloneTo or AssignFrom replaces that.
TOMObject::TOMObject() : oldGuid_(NewObjectGuid()), guid_(oldGuid_), origin_(this), createdAt_(GetTimeStamp()) {}

// Remembers one step back: a second call overwrites the first old GUID.
void TOMObject::SetGUID(const std::string& value) {
    oldGuid_ = guid_;
    guid_ = value;
}

// A different GUID drops the cached pointer, so the next GetSource looks the object up again; the
// same GUID keeps it. The two setters below follow the same rule.
void TOMObject::SetSourceGUID(const std::string& value) {
    if (value == sourceGuid_) return;
    sourceGuid_ = value;
    source_ = nullptr;
}
void TOMObject::SetTargetGUID(const std::string& value) {
    if (value == targetGuid_) return;
    targetGuid_ = value;
    target_ = nullptr;
}
void TOMObject::SetTarget2GUID(const std::string& value) {
    if (value == target2Guid_) return;
    target2Guid_ = value;
    target2_ = nullptr;
}

namespace {
// Fills the cache by reference on the first successful lookup. A miss leaves it null and is tried
// again on the next call, so a link may be set before its object exists. Once filled, the pointer
// is returned without a new lookup until a setter replaces or clears it.
TOMObject* Resolve(TOMObject*& cache, const std::string& guid, TOMClass* cls,
                   TOMClass* (TOMClass::*linkClass)() const) {
    if (!cache && !guid.empty() && cls) {
        TOMClass* link = (cls->*linkClass)();
        if (link) cache = link->FindByGUID(guid);
    }
    return cache;
}
}  // namespace

TOMObject* TOMObject::GetSource() {
    return Resolve(source_, sourceGuid_, GetOMClass(), &TOMClass::SourceClass);
}
TOMObject* TOMObject::GetTarget() {
    return Resolve(target_, targetGuid_, GetOMClass(), &TOMClass::TargetClass);
}
TOMObject* TOMObject::GetTarget2() {
    return Resolve(target2_, target2Guid_, GetOMClass(), &TOMClass::Target2Class);
}

// Null when the object is not in a TOMClass, which is why the callers test the result.
TOMClass* TOMObject::GetOMClass() const {
    return dynamic_cast<TOMClass*>(Collection());
}

// Takes over identity, state and links, cached pointers included. guid_ is set directly, so
// oldGuid_ stays as it was, and the two dates are not copied.
void TOMObject::AssignFrom(const TPersistent* source) {
    const auto* src = dynamic_cast<const TOMObject*>(source);
    if (!src || src == this) return;
    guid_ = src->guid_;
    sourceGuid_ = src->sourceGuid_;
    targetGuid_ = src->targetGuid_;
    target2Guid_ = src->target2Guid_;
    state_ = src->state_;
    origin_ = src->origin_;
    SetName(src->name_);
    source_ = src->source_;
    target_ = src->target_;
    target2_ = src->target2_;
}

// Sets pointers and GUIDs together so that they agree; a null object empties its GUID. The objects
// need not be found in the link classes.
void TOMObject::SetLinks(TOMObject* source, TOMObject* target, TOMObject* target2) {
    source_ = source;
    target_ = target;
    target2_ = target2;
    sourceGuid_ = source ? source->GUID() : std::string();
    targetGuid_ = target ? target->GUID() : std::string();
    target2Guid_ = target2 ? target2->GUID() : std::string();
}

void TOMObject::CopyLinkFields(const TOMObject& from) {
    sourceGuid_ = from.sourceGuid_;
    targetGuid_ = from.targetGuid_;
    target2Guid_ = from.target2Guid_;
    // The receiving object may sit in a collection with other link classes, so the pointers are
    // dropped and the GUIDs resolved anew there.
    source_ = target_ = target2_ = nullptr;
}

// omCreated is the settled state, and an edit turns it into omUpdated. An omInserted object stays
// so and is still posted as new; an omDeleted one stays deleted.
void TOMObject::MarkChanged(TObject* sender, const TOMProp* prop) {
    if (state_ == omCreated) state_ = omUpdated;
    modifiedAt_ = GetTimeStamp();
    if (TOMClass* cls = GetOMClass()) cls->ObjectChanged(sender, this, prop);
}

// Null means the trash bin, and moving there frees the object at once instead of storing it, so
// the caller must not use the pointer afterwards.
void TOMObject::MoveTo(TOMClass* dest) {
    if (!dest) dest = Trashbin();
    if (dest == Trashbin()) {
        FreeObject(this);
        return;
    }
    SetCollection(dest);
}

// Add marks the copy omInserted, but AssignFrom then overwrites that with this object's state.
// dest must not be null.
TOMObject* TOMObject::CopyTo(TOMClass* dest) {
    TOMObject* copy = dest->Add();
    copy->AssignFrom(this);
    return copy;
}

// Unlike CopyTo, the clone keeps the omInserted state from Add, and its name is not copied.
// Passing origin_ on makes a clone of a clone point to the first object.
TOMObject* TOMObject::CloneTo(TOMClass* dest) {
    TOMObject* clone = dest->Add();
    clone->SetGUID(guid_);
    clone->CopyLinkFields(*this);
    clone->origin_ = origin_;
    return clone;
}

void TOMObject::AfterConstruction() {
    TCollectionItem::AfterConstruction();
    if (TOMClass* cls = GetOMClass()) cls->ObjectAdded(nullptr, this);
}

// The report goes out before the base class does its part, while the object can still be asked for
// its collection.
void TOMObject::BeforeDestruction() {
    if (TOMClass* cls = GetOMClass()) cls->ObjectRemoved(nullptr, this);
    TCollectionItem::BeforeDestruction();
}

// --- TOMClass

const TClassInfo& TOMClass::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TOMClass>("TOMClass", &TOwnedCollection::StaticClass())
                                        .Str("GUID", &TOMClass::GUID, &TOMClass::SetGUID)
                                        .Str("Name", &TOMClass::Name, &TOMClass::SetName)
                                        .Register();
    return info;
}

TOMClass::TOMClass(const TClassInfo& itemClass, std::string name, uint8_t flag, TPersistent* owner)
    : TOwnedCollection(owner, itemClass), guid_(NewObjectGuid()), name_(std::move(name)), flag_(flag) {
    // Registering with the model makes the model free this collection; with another owner, or
    // none, that does not happen.
    if (auto* model = dynamic_cast<TOMModel*>(owner)) model->ownedClasses_.push_back(this);
}

TOMClass::~TOMClass() {
    // Leaving the list keeps the model from freeing this collection a second time.
    if (auto* model = GetModel()) {
        auto& list = model->ownedClasses_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

// Copies the name and link classes only; the GUID and the objects of this collection stay.
void TOMClass::Assign(const TPersistent* source) {
    const auto* src = dynamic_cast<const TOMClass*>(source);
    if (!src || src == this) return;
    name_ = src->name_;
    SetLinkClasses(src->sourceClass_, src->targetClass_, src->target2Class_);
}

TOMObject* TOMClass::GetItem(int index) const {
    return static_cast<TOMObject*>(Items(index));
}

// Copies the value's content into the item already there; the value itself is not taken over.
void TOMClass::SetItem(int index, TOMObject* value) {
    GetItem(index)->Assign(value);
}

void TOMClass::SetLinkClasses(TOMClass* source, TOMClass* target, TOMClass* target2) {
    sourceClass_ = source;
    targetClass_ = target;
    target2Class_ = target2;
}

void TOMClass::ObjectAdded(TObject*, TOMObject*) {
    if (TOMModel* m = GetModel()) m->SetModified(true);
}
void TOMClass::ObjectChanged(TObject*, TOMObject*, const TOMProp*) {
    if (TOMModel* m = GetModel()) m->SetModified(true);
}
void TOMClass::ObjectRemoved(TObject*, TOMObject*) {
    if (TOMModel* m = GetModel()) m->SetModified(true);
}

// Scans from the start and gives the first match whatever its state, so objects marked deleted are
// found too.
TOMObject* TOMClass::FindByGUID(const std::string& guid) const {
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->GUID() == guid) return GetItem(i);
    return nullptr;
}

// Null for a collection without a model as owner, such as the trash bin; changes there raise no
// flag.
TOMModel* TOMClass::GetModel() const {
    return dynamic_cast<TOMModel*>(GetOwner());
}

// The class test makes the static_cast below valid, and the one in GetItem for objects added here.
TOMObject* TOMClass::Add() {
    if (!ItemClass().InheritsFrom(TOMObject::StaticClass()))
        throw EListError("Class " + name_ + " does not hold object-model objects");
    auto* obj = static_cast<TOMObject*>(TCollection::Add());
    obj->SetState(omInserted);
    return obj;
}

// Applies a change set to this collection and empties it except for its omCreated objects, which
// carry no change. The index moves on only past those: other objects leave the set and the next
// one slides into their place. Pending changes on this side win over incoming ones.
void TOMClass::MergeChanges(TOMClass* changeSet) {
    if (changeSet == this) return;  // every object would meet itself and go
    int i = 0;
    while (changeSet && i < changeSet->Count()) {
        TOMObject* change = changeSet->GetItem(i);
        TOMObject* mine = FindByGUID(change->GUID());
        switch (change->State()) {
            case omCreated:
                ++i;
                break;
            case omInserted:
                // An object already known here is kept, and the incoming one is freed.
                if (mine)
                    change->MoveTo(Trashbin());
                else
                    change->MoveTo(this);
                break;
            case omUpdated:
                // An update for an unknown object is taken in whole and keeps its omUpdated state.
                if (!mine)
                    change->MoveTo(this);
                else if (mine->State() != omCreated)
                    change->MoveTo(Trashbin());
                else {
                    mine->AssignFrom(change);  // next pass meets the row above
                    // A copy that keeps its own state would meet this row again for ever.
                    if (mine->State() == omCreated) change->MoveTo(Trashbin());
                }
                break;
            case omDeleted:
                // If the own object is omUpdated or omInserted, it survives the incoming deletion.
                if (mine && mine->State() == omCreated) mine->MarkDeleted();
                change->MoveTo(Trashbin());
                break;
        }
    }
}

// Copies new and updated objects to the target and moves deleted ones there. With the states
// inserted, deleted, created, the first is copied, the second leaves, and the third slides to
// index 1 and is passed over, so two objects remain.
void TOMClass::PostChanges(TOMClass* target) {
    if (!target) target = Trashbin();
    if (target == this) return;  // deleted objects would move to the end and be met again for ever
    int i = 0;
    while (i < Count()) {
        TOMObject* obj = GetItem(i);
        switch (obj->State()) {
            case omCreated:
                ++i;
                break;
            case omInserted:
            case omUpdated:
                obj->CopyTo(target);
                // The reset must follow the copy, since CopyTo carries the state along. Done
                // earlier, the target would get an omCreated object, which MergeChanges passes
                // over.
                obj->SetState(omCreated);
                ++i;
                break;
            case omDeleted:
                obj->MoveTo(target);
                break;
        }
    }
}

// --- TOMModel

const TClassInfo& TOMModel::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TOMModel>("TOMModel", &TComponent::StaticClass())
            .Str("Description", &TOMModel::Description, &TOMModel::SetDescription)
            .Enum<TOMDataType>("OMDataType", OMDataTypeType(), &TOMModel::OMDataType, &TOMModel::SetOMDataType)
            .Register();
    return info;
}

TOMModel::~TOMModel() {
    // Needed in the destructor body, while ownedClasses_ still exists and the cast to TOMModel in
    // GetModel still works; the collections' destructors use both.
    FreeOwnedClasses();
}

void TOMModel::FreeOwnedClasses() {
    while (!ownedClasses_.empty()) {
        TOMClass* c = ownedClasses_.back();
        // Popped before freeing, so the loop moves on even after an exception. The last registered
        // collection goes first.
        ownedClasses_.pop_back();
        try {
            FreeObject(c);
        } catch (...) {
            delete c;
        }
    }
}

void TOMModel::LoadFromFile(const std::string& fileName) {
    // With an error code the test does not throw; a missing file or a folder leaves the model as
    // it is.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec)) return;
    TFileStream file(fileName, FileMode::OpenRead);
    LoadFromStream(file);
    // Objects created while loading raise the modified flag through ObjectAdded, so it is cleared
    // afterwards.
    modified_ = false;
}

void TOMModel::SaveToFile(const std::string& fileName) {
    TAtomicFileStream file(fileName);
    SaveToStream(file);
    // An exception while writing skips both the commit and the reset, so the model still counts as
    // modified.
    file.Commit();
    modified_ = false;
}

void TOMModel::SaveToStream(TStream& stream) {
    WriteComponent(stream, *this);
}

std::string TOMModel::GetAsText() {
    TMemoryStream binary;
    SaveToStream(binary);
    // Writing leaves the position at the end; the conversion has to read from the start.
    binary.SetPosition(0);
    return ObjectBinaryToText(binary);
}

// The caller owns the returned stream, already rewound. If saving throws, the unique_ptr frees it.
TModelStream* TOMModel::SaveToModelStream() {
    auto stream = std::make_unique<TModelStream>();
    SaveToStream(*stream);
    stream->SetPosition(0);
    return stream.release();
}

void TOMModel::SetAsText(const std::string& text) {
    TMemoryStream binary;
    ObjectTextToBinary(text, binary);
    LoadFromStream(binary);
}

void TOMModel::LoadFromStream(TStream& stream) {
    // Reading starts at the beginning wherever the stream stood, so SetAsText need not rewind.
    stream.SetPosition(0);
    ReadComponent(stream, *this);
}

// Made on first use and shared by the whole program; it has no owner and is not freed here.
TOMClass* Trashbin() {
    static TOMClass* bin = Construct<TOMClass>(TOMObject::StaticClass(), "Trashbin", uint8_t{0}, nullptr);
    return bin;
}

// --- TOMService

void TOMService::MoveAllObjects(TOMClass* cls, TOMClass* dest) {
    // Moving within one collection would not lower its count, and the loop would not end. A null
    // dest frees the objects.
    if (!cls || cls == dest) return;
    while (cls->Count() > 0) cls->GetItem(0)->MoveTo(dest);
}

namespace {
// A null given object matches any link. Comparing GUIDs instead of pointers lets a copy of the
// object match as well.
bool LinkMatches(TOMObject* given, TOMObject* resolved) {
    return !given || (resolved && resolved->GUID() == given->GUID());
}

// Adds to dest a copy of the object at the far end of each link whose near end is obj. visited
// stops repeated descent, not repeated adding: an object reached over two links is added twice.
// With links A to B and B to A, starting at A recursively adds B, then A, and stops there.
void Collect(TOMClass* relation, TOMObject* obj, bool recursive, TOMClass* dest, bool targets,
             std::set<std::string>& visited) {
    if (!relation || !obj || !dest) return;
    visited.insert(obj->GUID());
    for (int i = 0; i < relation->Count(); ++i) {
        TOMObject* link = relation->GetItem(i);
        TOMObject* near = targets ? link->GetSource() : link->GetTarget();
        if (!near || near->GUID() != obj->GUID()) continue;
        TOMObject* far = targets ? link->GetTarget() : link->GetSource();
        TOMObject* copy = dest->Add();
        if (far) copy->AssignFrom(far);
        if (recursive && far && !visited.count(far->GUID())) Collect(relation, far, true, dest, targets, visited);
    }
}
}  // namespace

void TOMService::SelectLinks(TOMClass* relation, TOMObject* source, TOMObject* target, TOMClass* dest,
                             TOMObject* target2) {
    if (!relation || !dest) return;
    // Gives dest the relation's link classes, so that the copied links can resolve their GUIDs
    // there.
    dest->SetLinkClasses(relation->SourceClass(), relation->TargetClass(), relation->Target2Class());
    for (int i = 0; i < relation->Count(); ++i) {
        TOMObject* link = relation->GetItem(i);
        if (LinkMatches(source, link->GetSource()) && LinkMatches(target, link->GetTarget()) &&
            LinkMatches(target2, link->GetTarget2()))
            dest->Add()->AssignFrom(link);
    }
}

// Walks from source to target, and CollectSources the other way. visited starts empty for each
// call, so earlier results in dest do not hold back the walk.
void TOMService::CollectTargets(TOMClass* relation, TOMObject* obj, bool recursive, TOMClass* dest) {
    std::set<std::string> visited;
    Collect(relation, obj, recursive, dest, true, visited);
}

void TOMService::CollectSources(TOMClass* relation, TOMObject* obj, bool recursive, TOMClass* dest) {
    std::set<std::string> visited;
    Collect(relation, obj, recursive, dest, false, visited);
}

// Objects dest already has are left as they are, even if they differ. A GUID that occurs twice in
// cls is added once, because the second lookup finds the first copy.
void TOMService::MergeMissing(TOMClass* cls, TOMClass* dest) {
    if (!cls || !dest) return;
    for (int i = 0; i < cls->Count(); ++i)
        if (!dest->FindByGUID(cls->GetItem(i)->GUID())) dest->Add()->AssignFrom(cls->GetItem(i));
}

}  // namespace vx
