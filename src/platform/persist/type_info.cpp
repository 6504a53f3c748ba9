/*
 * Holds the run-time descriptions of classes and the process-wide registry that finds them by
 * name. A descriptor is adopted, stored under its upper-cased name and then only read; its full
 * property list is put together from its ancestors' lists when first asked for. Descriptors are
 * compared by address, so each class must have exactly one. One mutex guards the registry and
 * another the building of property lists.
 */
#include "platform/persist/type_info.h"

#include <map>
#include <mutex>

#include "platform/persist/class_builder.h"
#include "platform/persist/detail/text_case.h"

namespace vx {

// Case is ignored for ASCII letters only. The position in names is the ordinal, so the order of
// names must match the enumeration's values.
int TEnumType::IndexOf(const std::string& ident) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (detail::SameTextAscii(names[i], ident)) return static_cast<int>(i);
    return -1;
}

const std::string& TEnumType::NameOf(int64_t ordinal) const {
    // The result is a reference, so the answer for an unknown ordinal needs an object that
    // outlives the call.
    static const std::string empty;
    if (ordinal < 0 || ordinal >= static_cast<int64_t>(names.size())) return empty;
    return names[static_cast<size_t>(ordinal)];
}

const TEnumType& BooleanType() {
    // The order matters: False must be ordinal 0 and True ordinal 1, since Booleans are written as
    // 0 and 1.
    static const TEnumType type{"Boolean", {"False", "True"}};
    return type;
}

bool TPropInfo::HasSetter() const {
    switch (kind) {
        case TTypeKind::tkFloat:
            return static_cast<bool>(setFloat);
        case TTypeKind::tkLString:
        case TTypeKind::tkString:
        case TTypeKind::tkWString:
            return static_cast<bool>(setStr);
        case TTypeKind::tkClass:
            // A class property flagged isStrings is written as lines of text, any other as an
            // object pointer, so the flag selects the setter to look at.
            return isStrings ? static_cast<bool>(setLines) : static_cast<bool>(setObj);
        case TTypeKind::tkMethod:
            return static_cast<bool>(setMethod);
        case TTypeKind::tkVariant:
            return static_cast<bool>(setVar);
        // What remains is treated as ordinal; a kind with no setOrd reports false.
        default:
            return static_cast<bool>(setOrd);
    }
}

bool TPropInfo::IsOrdinal() const {
    switch (kind) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkChar:
        case TTypeKind::tkEnumeration:
        case TTypeKind::tkSet:
        case TTypeKind::tkWChar:
        case TTypeKind::tkInt64:
            return true;
        default:
            return false;
    }
}

TClassInfo::TClassInfo(std::string name, const TClassInfo* parent) : name_(std::move(name)), parent_(parent) {}

const std::vector<const TPropInfo*>& TClassInfo::All() const {
    // Built on first use; descriptors are immutable once registered, so a race only builds equal lists.
    static std::recursive_mutex lock;
    // The lock is shared by all descriptors and must be recursive: building a list calls the
    // parent's All(), which takes it again on the same thread.
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!allBuilt_) {
        // Inherited properties come first, from the root class down, followed by the class's own.
        if (parent_) all_ = parent_->All();
        all_.insert(all_.end(), ownView_.begin(), ownView_.end());
        allBuilt_ = true;
    }
    return all_;
}

const TPropInfo* TClassInfo::Find(const std::string& name) const {
    for (const TPropInfo* p : All())
        if (detail::SameTextAscii(p->name, name)) return p;
    return nullptr;
}

// Walks from this class up to the root, so a class counts as inheriting from itself.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (c == &other) return true;
    return false;
}

// A descriptor without a factory is how an abstract class is recognised. The argument is the new
// object's owner or collection, as in TCollection::Add, which passes itself.
TObject* TClassInfo::Create(TObject* ownerOrCollection) const {
    if (!factory_) throw EClassNotFound("Cannot create an instance of abstract class " + name_);
    return factory_(ownerOrCollection);
}

namespace {
struct Registry {
    std::mutex lock;
    std::map<std::string, const TClassInfo*> byName;  // upper-cased names
    // Holding each descriptor by unique_ptr keeps its address fixed when the vector grows; byName
    // and the static references rely on that.
    std::vector<std::unique_ptr<TClassInfo>> owned;
};
Registry& TheRegistry() {
    static Registry* r = new Registry;  // lives to the end of the process; descriptors are referenced statically
    return *r;
}
}  // namespace

void RegisterClassInfo(const TClassInfo& info) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    // emplace does not overwrite: if a name is registered twice, differing at most in case, the
    // first descriptor stays the one found.
    r.byName.emplace(detail::UpperAscii(info.Name()), &info);
}

const TClassInfo* FindClassInfo(const std::string& name) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.byName.find(detail::UpperAscii(name));
    return it == r.byName.end() ? nullptr : it->second;
}

const TClassInfo& AdoptClassInfo(std::unique_ptr<TClassInfo> info) {
    Registry& r = TheRegistry();
    // The reference is taken before the pointer is moved away; it stays valid because the registry
    // now owns the object.
    const TClassInfo& ref = *info;
    {
        // This lock must be released before RegisterClassInfo, which takes the same non-recursive
        // mutex and would otherwise block forever.
        std::lock_guard<std::mutex> guard(r.lock);
        r.owned.push_back(std::move(info));
    }
    RegisterClassInfo(ref);
    return ref;
}

}  // namespace vx
