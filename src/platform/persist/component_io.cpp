/*
 * Turns a live object into a property tree and applies such a tree back to a live object, driven
 * by the TPropInfo records of the class descriptors. On the way out, Collect recurses through
 * owned objects and WriterFiler adds what the DefineProperties hook offers. On the way in,
 * TreeToComponent runs one Applier dry and then a second one for real over the same tree, so both
 * passes go through the same type checks. The functions at the end join these two directions to
 * the binary and text codecs.
 */
#include "platform/persist/component_io.h"

#include "platform/persist/detail/text_case.h"
#include "platform/persist/detail/variant_props.h"
#include "platform/persist/prop_access.h"

namespace vx {

namespace {

// Receives the DefineProperties calls during a write and appends one vaBinary entry per property
// to the list that Collect is filling. It holds that list by reference, so it must not outlive it.
class WriterFiler : public TFiler {
public:
    WriterFiler(std::string prefix, std::vector<TStreamProp>& out) : prefix_(std::move(prefix)), out_(out) {}
    void DefineBinaryProperty(const std::string& name, const Reader&, const Writer& write, bool hasData) override {
        // A property whose owner reports no data leaves no entry at all, rather than an empty one.
        if (!hasData || !write) return;
        TMemoryStream data;
        write(data);
        TStreamValue v = TStreamValue::Tag(TValueType::vaBinary);
        v.bytes = data.Bytes();
        // The prefix gives a sub-object's binary property a dotted name, so the reader can walk to
        // the sub-object before it asks that object's hook for the last part.
        out_.push_back({prefix_ + name, std::move(v)});
    }

private:
    std::string prefix_;
    std::vector<TStreamProp>& out_;
};

// Looks for one binary property by name while the hook lists all of its properties. With null
// bytes it only answers whether the name exists, which is what the dry pass needs.
class ReaderFiler : public TFiler {
public:
    ReaderFiler(const std::string& name, const std::vector<uint8_t>* bytes) : name_(name), bytes_(bytes) {}
    bool found = false;
    void DefineBinaryProperty(const std::string& name, const Reader& read, const Writer&, bool) override {
        if (found || !detail::SameTextAscii(name, name_)) return;
        // Set before the checks below, so a name counts as known even when there are no bytes to
        // deliver. It also makes the first match win if a hook defines the same name twice.
        found = true;
        if (!bytes_ || !read) return;
        TReadOnlyMemoryStream data(bytes_->data(), static_cast<int64_t>(bytes_->size()));
        read(data);
    }

private:
    std::string name_;
    const std::vector<uint8_t>* bytes_;
};

// Appends obj's properties to out under prefix. A plain owned sub-object goes into the same flat
// list with a longer prefix: for a property Font holding Size, the recursion runs with "Font." and
// emits "Font.Size".
void Collect(const TObject& obj, const std::string& prefix, std::vector<TStreamProp>& out, int depth) {
    // The root is depth 0, so 64 levels below it are accepted and the next one throws. This also
    // ends the recursion when owned objects form a cycle.
    if (depth > kMaxStreamDepth) throw EWriteError("Object nesting too deep to write: " + prefix);
    for (const TPropInfo* p : obj.ClassType().All()) {
        if (!p->IsStored(obj)) continue;
        const std::string name = prefix + p->name;
        switch (p->kind) {
            case TTypeKind::tkInteger:
            case TTypeKind::tkChar:
            case TTypeKind::tkWChar:
            case TTypeKind::tkInt64:
            case TTypeKind::tkEnumeration:
            case TTypeKind::tkSet: {
                // A property without a setter is left out, because Applier rejects a value for a
                // read-only property and the result could not be read back.
                if (!p->setOrd) break;
                int64_t v = p->getOrd(obj);
                // A value equal to the declared default is omitted, so a reader keeps whatever the
                // target object already holds for it. Only ordinals are compared this way; floats
                // and strings are written whatever their value.
                if (p->defaultOrd && *p->defaultOrd == v) break;
                if (p->kind == TTypeKind::tkEnumeration && p->enumType) {
                    if (p->enumType->IsBoolean())
                        out.push_back({name, TStreamValue::Bool(v != 0)});
                    else
                        out.push_back({name, TStreamValue::Ident(p->enumType->NameOf(v))});
                } else if (p->kind == TTypeKind::tkSet && p->enumType) {
                    TStreamValue s = TStreamValue::Tag(TValueType::vaSet);
                    // Bit i stands for the name at index i, so a value of 5 yields names 0 and 2.
                    // The bound of 64 keeps the shift within the width of the mask.
                    for (size_t i = 0; i < p->enumType->names.size() && i < 64; ++i)
                        if (static_cast<uint64_t>(v) & (uint64_t{1} << i)) s.elements.push_back(p->enumType->names[i]);
                    out.push_back({name, std::move(s)});
                } else {
                    out.push_back({name, TStreamValue::Int(v)});
                }
                break;
            }
            case TTypeKind::tkFloat:
                if (!p->setFloat) break;
                // The platform writes every float property, TDateTime included, as a 10-byte extended;
                // readers that take nothing else for a float property read our files too.
                out.push_back({name, TStreamValue::Float(p->getFloat(obj), TValueType::vaExtended)});
                break;
            case TTypeKind::tkString:
            case TTypeKind::tkLString:
            case TTypeKind::tkWString:
                if (!p->setStr) break;
                out.push_back({name, TStreamValue::Str(p->getStr(obj))});
                break;
            case TTypeKind::tkVariant:
                if (!detail::HasVariantSetter(*p)) break;
                out.push_back({name, detail::VariantPropToStream(obj, *p)});
                break;
            case TTypeKind::tkClass: {
                if (p->isStrings) {
                    // The list is written even when it has no lines, so that reading it back
                    // replaces existing lines with none.
                    TStreamValue list = TStreamValue::Tag(TValueType::vaList);
                    for (auto& line : p->getLines(obj)) list.list.push_back(TStreamValue::Str(line));
                    out.push_back({name + ".Strings", std::move(list)});
                    break;
                }
                TObject* sub = p->getObj(obj);
                if (p->owned) {
                    // Owned objects are stored by value, so a missing one has nothing to store. A
                    // missing reference, further down, is recorded as vaNil instead.
                    if (!sub) break;
                    if (auto* coll = dynamic_cast<const TCollection*>(sub)) {
                        TStreamValue v = TStreamValue::Tag(TValueType::vaCollection);
                        for (int i = 0; i < coll->Count(); ++i) {
                            TStreamItem item;
                            // Item property names are relative to the item, hence the empty prefix
                            // and the item's own list.
                            Collect(*coll->Items(i), "", item.props, depth + 1);
                            v.items.push_back(std::move(item));
                        }
                        out.push_back({name, std::move(v)});
                    } else {
                        Collect(*sub, name + ".", out, depth + 1);
                    }
                } else if (p->setObj) {
                    // A reference is stored only as a name. One that points to an unnamed
                    // component, or to something that is not a component, produces no entry.
                    if (!sub)
                        out.push_back({name, TStreamValue::Tag(TValueType::vaNil)});
                    else if (auto* c = dynamic_cast<const TComponent*>(sub); c && !c->Name().empty())
                        out.push_back({name, TStreamValue::Ident(c->Name())});
                }
                break;
            }
            default:
                break;  // methods, records and the like are not streamed
        }
    }
    // Runs after the loop, so an object's binary entries follow its published ones. The cast drops
    // const because DefineProperties is a non-const hook shared by reading and writing.
    if (auto* persistent = dynamic_cast<const TPersistent*>(&obj)) {
        WriterFiler filer(prefix, out);
        const_cast<TPersistent*>(persistent)->DefineProperties(filer);
    }
}

// Applies (or, dry, only checks) property values. In a dry run objects may be missing (items not created
// yet); the class descriptors are checked then.
class Applier {
public:
    Applier(TComponent& root, bool dry) : root_(root), dry_(dry) {}

    // Applies the list in order, which matters when an earlier property creates the sub-object a
    // later one reaches into. obj may be null in a dry run; cls then supplies the descriptors.
    void Props(TObject* obj, const TClassInfo& cls, const std::vector<TStreamProp>& props, int depth) {
        if (depth > kMaxStreamDepth) throw EReadError("Invalid stream format: nesting too deep");
        for (const auto& prop : props) {
            try {
                One(obj, cls, prop, depth);
            } catch (const EReadError&) {
                throw;
            } catch (const Exception& e) {
                throw EReadError("Error reading " + cls.Name() + "." + prop.name + ": " + e.Message());
            }
        }
    }

private:
    [[noreturn]] static void Fail(const std::string& what) { throw EPropertyError(what); }
    [[noreturn]] static void Invalid() { Fail("Invalid property value"); }

    // Splits the dotted name, walks all parts but the last through owned sub-objects, then hands
    // the last part to Value or to the binary hook. "Font.Size" becomes the parts "Font" and
    // "Size", and the loop below takes one step.
    void One(TObject* obj, const TClassInfo& cls, const TStreamProp& prop, int depth) {
        std::vector<std::string> path;
        size_t start = 0;
        for (;;) {
            size_t dot = prop.name.find('.', start);
            path.push_back(prop.name.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        TObject* cur = obj;
        const TClassInfo* ci = &cls;
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            const TPropInfo* p = ci->Find(path[i]);
            if (!p) Fail("Property " + path[i] + " does not exist");
            // String lists are addressed as a property followed by a final "Strings". For
            // "Items.Strings" this matches at i = 0, since 0 + 2 equals the two parts.
            if (p->isStrings && i + 2 == path.size() && detail::SameTextAscii(path[i + 1], "Strings")) {
                Lines(cur, *p, prop.value);
                return;
            }
            // Only owned objects may be walked into. Following a reference would let this object's
            // data change a component that it merely points to.
            if (p->kind != TTypeKind::tkClass || !p->owned || p->isStrings)
                Fail("Property " + path[i] + " does not exist");
            TObject* sub = cur ? p->getObj(*cur) : nullptr;
            if (cur && !sub) {
                // An optional sub-object that an earlier property creates exists only once that is applied.
                if (dry_) return;
                Fail("Property " + path[i] + " holds no object");
            }
            cur = sub;
            // The actual class of a live sub-object is preferred, since it may publish more than
            // the declared class. The declared one serves when there is no instance.
            ci = sub ? &sub->ClassType() : p->classType;
            if (!ci) Invalid();
        }
        const TPropInfo* p = ci->Find(path.back());
        if (!p) {
            // A name without a descriptor may still be one that DefineProperties announces, but
            // only a vaBinary value can belong to such a property.
            if (prop.value.type != TValueType::vaBinary) Fail("Property " + prop.name + " does not exist");
            if (!cur) return;  // items are checked once they exist
            auto* persistent = dynamic_cast<TPersistent*>(cur);
            // The dry pass hands over no bytes, so the hook runs and the name is checked while the
            // object's read callback stays uncalled.
            ReaderFiler filer(path.back(), dry_ ? nullptr : &prop.value.bytes);
            if (persistent) persistent->DefineProperties(filer);
            if (!filer.found) Fail("Property " + prop.name + " does not exist");
            return;
        }
        Value(cur, *p, prop.value, depth);
    }

    // Checks and copies every line before the setter is called, so a bad element cannot leave the
    // list half replaced.
    void Lines(TObject* obj, const TPropInfo& p, const TStreamValue& v) {
        if (v.type != TValueType::vaList) Invalid();
        std::vector<std::string> lines;
        for (const auto& e : v.list) {
            if (e.type != TValueType::vaString) Invalid();
            lines.push_back(e.text);
        }
        if (!p.setLines) Fail("Property " + p.name + " is read-only");
        if (!dry_ && obj) p.setLines(*obj, lines);
    }

    void Value(TObject* obj, const TPropInfo& p, const TStreamValue& v, int depth) {
        // Every setter call in Value goes through this gate. The checks stand outside it, so the
        // dry pass raises the same type and read-only errors without touching the object.
        auto apply = [&](auto&& fn) {
            if (!dry_ && obj) fn(*obj);
        };
        switch (p.kind) {
            case TTypeKind::tkInteger:
            case TTypeKind::tkChar:
            case TTypeKind::tkWChar:
            case TTypeKind::tkInt64:
                if (!v.IsInteger()) Invalid();
                if (!p.setOrd) Fail("Property " + p.name + " is read-only");
                apply([&](TObject& o) { SetOrdProp(o, p, v.integer); });
                return;
            case TTypeKind::tkEnumeration: {
                if (!p.enumType) Invalid();
                int index = -1;
                // Booleans arrive as their own tags and are looked up by the names True and False.
                // An enumeration without those names gets -1 and is rejected.
                if (v.type == TValueType::vaFalse || v.type == TValueType::vaTrue)
                    index = p.enumType->IndexOf(v.type == TValueType::vaTrue ? "True" : "False");
                else if (v.type == TValueType::vaIdent)
                    index = p.enumType->IndexOf(v.text);
                if (index < 0) Invalid();
                if (!p.setOrd) Fail("Property " + p.name + " is read-only");
                apply([&](TObject& o) { SetOrdProp(o, p, index); });
                return;
            }
            case TTypeKind::tkSet: {
                if (v.type != TValueType::vaSet || !p.enumType) Invalid();
                uint64_t mask = 0;
                for (const auto& e : v.elements) {
                    int index = p.enumType->IndexOf(e);
                    // An index of 64 or more has no bit in the mask, and shifting by it would be
                    // undefined.
                    if (index < 0 || index >= 64) Invalid();
                    mask |= uint64_t{1} << index;
                }
                if (!p.setOrd) Fail("Property " + p.name + " is read-only");
                apply([&](TObject& o) { SetOrdProp(o, p, static_cast<int64_t>(mask)); });
                return;
            }
            case TTypeKind::tkFloat: {
                // Whole numbers are accepted for float properties, so an integer value 3 is
                // applied as 3.0.
                if (!v.IsFloat() && !v.IsInteger()) Invalid();
                double d = v.IsFloat() ? v.number : static_cast<double>(v.integer);
                if (!p.setFloat) Fail("Property " + p.name + " is read-only");
                apply([&](TObject& o) { p.setFloat(o, d); });
                return;
            }
            case TTypeKind::tkString:
            case TTypeKind::tkLString:
            case TTypeKind::tkWString:
                if (v.type != TValueType::vaString) Invalid();
                if (!p.setStr) Fail("Property " + p.name + " is read-only");
                apply([&](TObject& o) { p.setStr(o, v.text); });
                return;
            case TTypeKind::tkVariant:
                detail::CheckStreamVariant(v);
                if (!detail::HasVariantSetter(p)) Fail("Property " + p.name + " is read-only");
                apply([&](TObject& o) { detail::StreamToVariantProp(o, p, v); });
                return;
            case TTypeKind::tkClass:
                Object(obj, p, v, depth);
                return;
            default:
                Invalid();
        }
    }

    // Owned properties take only a collection here, because other owned objects are reached
    // through dotted names. Properties that are not owned take nil or a component name.
    void Object(TObject* obj, const TPropInfo& p, const TStreamValue& v, int depth) {
        if (p.owned) {
            if (v.type != TValueType::vaCollection || p.isStrings) Invalid();
            auto* coll = obj ? dynamic_cast<TCollection*>(p.getObj(*obj)) : nullptr;
            if (obj && !coll) Invalid();
            if (!coll) return;  // no instance to check items against
            if (dry_) {
                // A probe item, outside any collection, lets the check see the item's sub-objects and the
                // binary properties its hook names; without one the descriptors are checked.
                TObject* probe = nullptr;
                if (!v.items.empty() && coll->ItemClass().CanCreate()) {
                    try {
                        probe = coll->ItemClass().Create(nullptr);
                    } catch (const Exception&) {
                        // A constructor that throws does not reject the input; the check falls
                        // back to the item class's descriptors with a null object.
                        probe = nullptr;
                    }
                }
                // Releases the probe on every way out, including when a Props call below throws.
                // The inner catch is needed because an exception leaving a destructor would end
                // the program.
                struct Free {
                    TObject* p;
                    ~Free() {
                        try {
                            FreeObject(p);
                        } catch (...) {
                            delete p;
                        }
                    }
                } freeProbe{probe};
                // One probe serves all items, since a dry pass sets nothing on it that could
                // affect the next item.
                for (const auto& item : v.items)
                    Props(probe, probe ? probe->ClassType() : coll->ItemClass(), item.props, depth + 1);
                return;
            }
            // The file is the truth: an empty collection in the file empties the collection.
            coll->BeginUpdate();
            try {
                // Items are rebuilt in the order they appear in the tree; the item's own order
                // number is not consulted.
                coll->Clear();
                for (const auto& item : v.items) {
                    TCollectionItem* created = coll->Add();
                    Props(created, created->ClassType(), item.props, depth + 1);
                }
            } catch (...) {
                // EndUpdate has to match BeginUpdate on the failing path too, or the collection
                // would stay in its updating state.
                coll->EndUpdate();
                throw;
            }
            coll->EndUpdate();
            return;
        }
        if (v.type != TValueType::vaNil && v.type != TValueType::vaIdent) Invalid();
        if (!p.setObj) Fail("Property " + p.name + " is read-only");
        if (dry_ || !obj) return;
        if (v.type == TValueType::vaNil) {
            p.setObj(*obj, nullptr);
            return;
        }
        // The root is compared first, so a property can refer to the very component being read.
        TComponent* target = detail::SameTextAscii(root_.Name(), v.text) ? &root_ : root_.FindComponent(v.text);
        // A name that finds nothing, or finds a component of another class, raises no error and
        // leaves the property as it was.
        if (target && (!p.classType || target->InheritsFrom(*p.classType))) p.setObj(*obj, target);
    }

    TComponent& root_;
    bool dry_;
};

}  // namespace

std::vector<TStreamProp> CollectProperties(const TObject& obj) {
    std::vector<TStreamProp> out;
    Collect(obj, "", out, 0);
    return out;
}

// Fills only the class name, name and properties. Flags and children keep their defaults, so the
// result also passes the child check in TreeToComponent.
TStreamComponent ComponentToTree(const TComponent& root) {
    TStreamComponent tree;
    tree.className = root.ClassName();
    tree.name = root.Name();
    tree.props = CollectProperties(root);
    return tree;
}

void TreeToComponent(const TStreamComponent& tree, TComponent& root) {
    if (!tree.children.empty()) throw EReadError("Invalid stream format: unexpected child component");
    Applier(root, true).Props(&root, root.ClassType(), tree.props, 0);
    // The name changes only after the dry pass has accepted the tree, and before the real pass,
    // because Object matches references against the root's current name. If the tree renames the
    // root to Form1, a reference to Form1 then resolves to it.
    root.SetName(tree.name);
    Applier(root, false).Props(&root, root.ClassType(), tree.props, 0);
}

void WriteComponent(TStream& out, const TComponent& root) {
    // The tree is complete before the first byte is written, so an error while collecting leaves
    // the stream untouched.
    WriteBinaryComponent(out, ComponentToTree(root));
}

void ReadComponent(TStream& in, TComponent& root) {
    // Parsing finishes before TreeToComponent starts, so a truncated stream throws while root is
    // still unchanged.
    TreeToComponent(ReadBinaryComponent(in), root);
}

std::string ComponentToText(const TComponent& root) {
    return FormatTextComponent(ComponentToTree(root));
}

void ComponentFromText(const std::string& text, TComponent& root) {
    TreeToComponent(ParseTextComponent(text), root);
}

}  // namespace vx
