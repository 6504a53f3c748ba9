/*
 * Keeps a model's registries of classes and relations in step with the objects they point to, and
 * moves the model to and from streams and files. The registries are lists of entries holding plain
 * pointers, so a class that goes away has to be taken out of both. AfterConstruction creates them
 * and has to run before anything is registered, broadcast or looked up. The Destroying flag
 * switches the unregister calls off during teardown. A relation gets its entry in SetRelation and
 * frees it in its destructor. The file methods wrap the stream methods, which add or remove the
 * zlib layer.
 */
#include "framework/xom_model.h"

#include <exception>
#include <filesystem>

#include "framework/xom_notify.h"
#include "platform/persist/zlib_stream.h"
#include "platform/rtl/sysutils.h"

namespace vx {

const TClassInfo& TModelClass::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TModelClass>("TModelClass", &TXOMObject::StaticClass()).Register();
    return info;
}

const TClassInfo& TModelClasses::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TModelClasses>("TModelClasses", &TXOMClass::StaticClass()).Register();
    return info;
}

TModelClass* TModelClasses::FindEntry(const TXOMClass* cls) const {
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->RegisteredClass == cls) return GetItem(i);
    return nullptr;
}

void TModelClasses::ClearAll() {
    for (int i = Count() - 1; i >= 0; --i)
        if (TXOMClass* c = GetItem(i)->RegisteredClass) c->Clear();
}

// Works in two passes: with clearFirst, the registered classes are all emptied before the first
// one has its AfterConstruction run again, so content restored by one class is not wiped by the
// clearing of another.
void TModelClasses::Reset(bool clearFirst) {
    if (clearFirst) ClearAll();
    for (int i = Count() - 1; i >= 0; --i)
        if (TXOMClass* c = GetItem(i)->RegisteredClass) c->AfterConstruction();
}

void TModelClasses::SetClearing(bool value) {
    for (int i = 0; i < Count(); ++i)
        if (TXOMClass* c = GetItem(i)->RegisteredClass) c->Clearing = value;
}

const TClassInfo& TModelRelation::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TModelRelation>("TModelRelation", &TXOMObject::StaticClass()).Register();
    return info;
}

void TModelRelation::AssignFrom(const TPersistent* source) {
    const auto* src = dynamic_cast<const TModelRelation*>(source);
    if (!src || src == this) return;
    Relation = src->Relation;
    RelationName = src->RelationName;
    SourceRole = src->SourceRole;
    TargetRole = src->TargetRole;
    SourceClass = src->SourceClass;
    TargetClass = src->TargetClass;
    Target2Class = src->Target2Class;
    RelationFlags = src->RelationFlags;
}

const TClassInfo& TModelRelations::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TModelRelations>("TModelRelations", &TXOMClass::StaticClass()).Register();
    return info;
}

// All three ends must match exactly. A null target2 is no wildcard: it finds only an entry without
// a second target.
TModelRelation* TModelRelations::FindEntry(const TXOMClass* source, const TXOMClass* target,
                                           const TXOMClass* target2) const {
    for (int i = 0; i < Count(); ++i) {
        TModelRelation* e = GetItem(i);
        if (e->SourceClass == source && e->TargetClass == target && e->Target2Class == target2) return e;
    }
    return nullptr;
}

// --- the model

const TClassInfo& TXOMModel::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TXOMModel>("TXOMModel", &TOMModel::StaticClass())
                                        .Int("ResultCode", &TXOMModel::ResultCode, &TXOMModel::SetResultCode)
                                        .Str("ResultText", &TXOMModel::ResultText, &TXOMModel::SetResultText)
                                        .Register();
    return info;
}

void TXOMModel::AfterConstruction() {
    TOMModel::AfterConstruction();
    // Clear runs this method again, so the null checks keep the existing registries and their
    // entries instead of replacing and leaking them.
    if (!ModelClasses) ModelClasses = Construct<TModelClasses>();
    if (!ModelRelations) ModelRelations = Construct<TModelRelations>();
    PropertiesCollection().RegisterClassProps(*this, false);
    DescribeProps();
}

void TXOMModel::BeforeDestruction() {
    Broadcast(nkDestroyed, true);
    Destroying = true;
    TOMModel::BeforeDestruction();
}

TXOMModel::~TXOMModel() {
    // Covers a model deleted without BeforeDestruction. With the flag set, UnregisterClass,
    // UnregisterRelation and ForgetClassInRelations return at once, so such calls made while the
    // classes are being freed below change nothing.
    Destroying = true;
    // The classes go first, while the registries their entries live in still exist.
    FreeOwnedClasses();
    delete ModelClasses;
    delete ModelRelations;
}

// Makes no check for duplicates: a class registered twice gets two entries, and one
// UnregisterClass call removes just the first of them.
TModelClass* TXOMModel::RegisterClass(TXOMClass* cls) {
    TModelClass* entry = ModelClasses->AddObject();
    entry->RegisteredClass = cls;
    return entry;
}

void TXOMModel::UnregisterClass(TXOMClass* cls) {
    if (Destroying || !ModelClasses) return;
    {
        std::lock_guard<std::recursive_mutex> guard(ModelClasses->ClassLock);
        if (TModelClass* entry = ModelClasses->FindEntry(cls)) FreeObject(entry);
    }
    // The relation entries stay but lose their pointer to the class, so later lookups cannot
    // compare against or hand out a dangling address.
    ForgetClassInRelations(cls);
}

// The name, roles and flags are copied as they are now; a later change on the relation does not
// reach the entry until SetRelation builds a new one.
TModelRelation* TXOMModel::RegisterRelation(TXOMRelation* relation, TXOMClass* source, TXOMClass* target,
                                            TXOMClass* target2) {
    TModelRelation* e = ModelRelations->AddObject();
    e->Relation = relation;
    e->RelationName = relation->Name();
    e->SourceRole = relation->SourceRole;
    e->TargetRole = relation->TargetRole;
    e->RelationFlags = relation->RelationFlags;
    e->SourceClass = source;
    e->TargetClass = target;
    e->Target2Class = target2;
    return e;
}

void TXOMModel::UnregisterRelation(TXOMClass* source, TXOMClass* target, TXOMClass* target2) {
    if (Destroying) return;
    if (TModelRelation* e = ModelRelations->FindEntry(source, target, target2)) FreeObject(e);
}

void TXOMModel::ForgetClassInRelations(TXOMClass* cls) {
    if (Destroying || !ModelRelations) return;
    for (int i = ModelRelations->Count() - 1; i >= 0; --i) {
        TModelRelation* e = ModelRelations->GetItem(i);
        if (e->SourceClass == cls) e->SourceClass = nullptr;
        if (e->TargetClass == cls) e->TargetClass = nullptr;
        if (e->Target2Class == cls) e->Target2Class = nullptr;
    }
}

void TXOMModel::Broadcast(uint8_t kind, bool async) {
    std::lock_guard<std::recursive_mutex> guard(ModelClasses->ClassLock);
    for (int i = 0; i < ModelClasses->Count(); ++i) {
        TXOMClass* cls = ModelClasses->GetItem(i)->RegisteredClass;
        if (!cls) continue;
        try {
            cls->Notify(nullptr, cls, cls, nullptr, kind, async);
        } catch (...) {
            // one class's failure does not stop the others
        }
    }
}

void TXOMModel::ClearAllClasses() {
    ModelClasses->ClearAll();
}

void TXOMModel::Clear() {
    ClearAllClasses();
    SetModified(false);
    AfterConstruction();
}

void TXOMModel::SaveModelToStream(TStream& stream, bool compressed) {
    SaveToStream(stream);
    if (!compressed) return;
    // The compressed form replaces the entire stream, including anything it held before this call,
    // so the caller has to pass a stream used for this model alone.
    std::vector<uint8_t> plain(static_cast<size_t>(stream.Size()));
    stream.SetPosition(0);
    if (!plain.empty()) stream.ReadBuffer(plain.data(), static_cast<int64_t>(plain.size()));
    std::vector<uint8_t> packed = DeflateFastest(plain);
    // Cutting the size to zero first leaves no tail of the longer plain data behind the packed
    // bytes: 1000 plain bytes packed to 300 must leave a stream of 300.
    stream.SetSize(0);
    stream.SetPosition(0);
    stream.WriteBytes(packed);
}

void TXOMModel::LoadModelFromStream(TStream& stream, bool compressed) {
    // Puts the previous value back on return and on exceptions alike. Restoring the old value
    // rather than true keeps notifications off for a caller who had already switched them off.
    struct Restore {
        TXOMModel* m;
        bool value;
        ~Restore() { m->NotificationsOn = value; }
    } restore{this, NotificationsOn};
    NotificationsOn = false;
    if (compressed) {
        stream.SetPosition(0);
        TMemoryStream plain(InflateStream(stream, kMaxInflatedModelSize));
        LoadFromStream(plain);
    } else {
        LoadFromStream(stream);
    }
}

void TXOMModel::LoadModelFromFile(const std::string& fileName, bool compressed) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec)) return;
    TFileStream file(fileName, FileMode::OpenRead);
    try {
        LoadModelFromStream(file, compressed);
    } catch (const Exception&) {
        // The reader applies nothing before it has read the whole file, so the second attempt starts clean;
        // when it fails too, the first attempt's error is the one reported.
        std::exception_ptr first = std::current_exception();
        try {
            LoadModelFromStream(file, !compressed);
        } catch (const Exception&) {
            // A bare throw here would raise the second error instead.
            std::rethrow_exception(first);
        }
    }
    SetModified(false);
}

void TXOMModel::SaveModelToFile(const std::string& fileName, bool compressed) {
    try {
        TMemoryStream data;
        SaveModelToStream(data, compressed);
        WriteFileAtomic(fileName, data.Bytes());  // the previous file survives any failure
        SetModified(false);
        lastSaveError_.clear();
    } catch (const std::exception& e) {
        lastSaveError_ = e.what();  // reported the model's way: Modified stays set
    }
}

TXOMClass* TXOMModel::FindClassByName(const std::string& name) const {
    const std::string wanted = AnsiUpperCase(name);
    for (int i = 0; i < ModelClasses->Count(); ++i) {
        TXOMClass* c = ModelClasses->GetItem(i)->RegisteredClass;
        if (c && AnsiUpperCase(c->Name()) == wanted) return c;
    }
    return nullptr;
}

// Bits 1, 2 and 4 of flags select the source, target and second target end. With flags 3, a class
// that is both source and target of a relation gets one copy, not two. Copies are appended without
// clearing dest, which must not be ModelRelations itself: the loop rereads Count and would keep
// matching its own additions.
void TXOMModel::GetRelations(const TXOMClass* cls, TModelRelations* dest, int flags) const {
    if (!dest) return;
    for (int i = 0; i < ModelRelations->Count(); ++i) {
        TModelRelation* e = ModelRelations->GetItem(i);
        if (((flags & 1) && e->SourceClass == cls) || ((flags & 2) && e->TargetClass == cls) ||
            ((flags & 4) && e->Target2Class == cls))
            dest->AddObject()->AssignFrom(e);
    }
}

void TXOMModel::AddNotifierToAll(const TXOMNotifyEvent& handler) {
    std::lock_guard<std::recursive_mutex> guard(ModelClasses->ClassLock);
    for (int i = 0; i < ModelClasses->Count(); ++i)
        if (TXOMClass* c = ModelClasses->GetItem(i)->RegisteredClass) c->AddNotifier(handler);
}

void TXOMModel::RemoveNotifierFromAll(const TXOMNotifyEvent& handler) {
    std::lock_guard<std::recursive_mutex> guard(ModelClasses->ClassLock);
    for (int i = 0; i < ModelClasses->Count(); ++i) {
        try {
            if (TXOMClass* c = ModelClasses->GetItem(i)->RegisteredClass) c->RemoveNotifier(handler);
        } catch (...) {
        }
    }
}

TOMProp* TXOMModel::DefineProp(const std::string& name, uint8_t typeCode) {
    return PropEngine().DefineProp(*this, name, typeCode);
}

// --- relations

const TClassInfo& TXOMRelation::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TXOMRelation>("TXOMRelation", &TXOMClass::StaticClass()).Register();
    return info;
}

TXOMRelation::TXOMRelation(const TClassInfo& itemClass, std::string name, std::string sourceRole,
                           std::string targetRole, TPersistent* owner)
    : TXOMClass(itemClass, std::move(name), 0, owner),
      SourceRole(std::move(sourceRole)),
      TargetRole(std::move(targetRole)) {}

TXOMRelation::~TXOMRelation() {
    TXOMModel* model = GetXOMModel();
    // The entry is touched only while the model and its relation registry exist; without them the
    // pointer is just dropped, since the registry may have taken its entries with it.
    if (Entry && model && model->ModelRelations) {
        try {
            FreeObject(Entry);
        } catch (...) {
            delete Entry;
        }
    }
    Entry = nullptr;
}

void TXOMRelation::AddNotifier(const TXOMNotifyEvent& handler) {
    TXOMClass::AddNotifier(handler);
    for (TOMClass* c : {SourceClass(), TargetClass(), Target2Class()})
        if (auto* x = dynamic_cast<TXOMClass*>(c)) x->AddNotifier(handler);
}

// Also drops the handler from the linked classes, even when it was subscribed there directly
// rather than through this relation.
void TXOMRelation::RemoveNotifier(const TXOMNotifyEvent& handler) {
    TXOMClass::RemoveNotifier(handler);
    for (TOMClass* c : {SourceClass(), TargetClass(), Target2Class()})
        if (auto* x = dynamic_cast<TXOMClass*>(c)) x->RemoveNotifier(handler);
}

void TXOMRelation::SetRelation(TXOMClass* source, TXOMClass* target, TXOMClass* target2, uint8_t flags) {
    SetLinkClasses(source, target, target2);
    // Set before registering, because RegisterRelation copies the flags from this object into the
    // entry.
    RelationFlags = flags;
    if (TXOMModel* model = GetXOMModel()) {
        // Frees this relation's own entry rather than searching by classes, which could hit
        // another relation with the same three ends.
        if (Entry) FreeAndNil(Entry);
        Entry = model->RegisterRelation(this, source, target, target2);
    }
}

TXOMObject* TXOMRelation::FindLink(TXOMObject* source, TXOMObject* target, TXOMObject* target2) {
    TXOMClass* temp = Construct<TXOMClass>(ItemClass(), "temp", 0, nullptr);
    TXOMObject* found = nullptr;
    try {
        TOMService::SelectLinks(this, source, target, temp, target2);
        // Only the first hit counts. It is looked up again by GUID in this relation, so the result
        // does not depend on temp, which is freed before the return.
        if (temp->Count() > 0) found = dynamic_cast<TXOMObject*>(FindByGUID(temp->GetItem(0)->GUID()));
    } catch (...) {
        FreeObject(temp);
        throw;
    }
    FreeObject(temp);
    return found;
}

void TXOMRelation::DeleteLinks(TXOMObject* source, TXOMObject* target, TXOMObject* target2) {
    // Runs backwards and tests the index again, because moving one link out can make others leave
    // the list too: with five links, losing three at index 4 leaves two, and indexes 3 and 2 are
    // skipped.
    for (int i = Count() - 1; i >= 0; --i) {
        if (i >= Count()) continue;
        TXOMObject* link = GetItem(i);
        // A null target2 matches any second target, whereas source and target must be equal even
        // when null.
        if (link->GetSource() == source && link->GetTarget() == target && (!target2 || link->GetTarget2() == target2))
            link->MoveToClass(nullptr, false);
    }
}

}  // namespace vx
