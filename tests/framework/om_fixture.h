/*
 * Provides the types shared by the object-model tests and registers their properties, so that the
 * framework can reach them by name. Each class declares VX_CLASS_INFO and gets a StaticClass body
 * further down, where a builder lists getters and setters; DescribeProps then refines single
 * properties. The model builds its classes and relation in AfterConstruction, and Owned frees what
 * a test has built. The StaticClass bodies are inline, so several test programs' sources can
 * include the header, and each registers its type once, on first use.
 */
#pragma once
// A small data model for the object-model tests: persons, a pet class, and a relation from persons to pets.
#include "framework/xom_model.h"
#include "framework/xom_notify.h"
#include "platform/rtl/string_list.h"

namespace vx::testing {

// Has one field for each kind of value the property engine converts: integer, text, date, Boolean,
// float, Boolean kept as text, string list and 64-bit integer. The accessors exist because the
// builder takes getter and setter pointers.
class TPerson : public TXOMObject {
public:
    VX_CLASS_INFO()
    static inline int describeCalls = 0;

    int age = 0;
    std::string nick;
    double born = 0;
    bool active = false;
    double score = 0;
    std::string vip;  // "1"/"0", described as a Boolean text
    std::vector<std::string> notes;
    int64_t big = 0;

    int Age() const { return age; }
    void SetAge(int v) { age = v; }
    const std::string& Nick() const { return nick; }
    void SetNick(const std::string& v) { nick = v; }
    double Born() const { return born; }
    void SetBorn(double v) { born = v; }
    bool Active() const { return active; }
    void SetActive(bool v) { active = v; }
    double Score() const { return score; }
    void SetScore(double v) { score = v; }
    const std::string& Vip() const { return vip; }
    void SetVip(const std::string& v) { vip = v; }
    std::vector<std::string> Notes() const { return notes; }
    void SetNotes(const std::vector<std::string>& v) { notes = v; }
    int64_t Big() const { return big; }
    void SetBig(int64_t v) { big = v; }

    void DescribeProps() override {
        // Lets a test prove that a type is described once, however many objects are created.
        ++describeCalls;
        // Nick is the only property marked as part of the object text, so ToText of a person
        // depends on it alone.
        DefineProp("Nick", 0)->InText = true;
        DefineProp("Born", 6);
        DefineProp("Vip", 4);
    }
};

// Fixes the item type, so AddObject returns a TPerson without a cast. The constructor takes name,
// flags and owner, the same arguments CreateClassOnce is given for it in the model.
class TPersons : public TXOMClassOf<TPerson> {
public:
    VX_CLASS_INFO()
    TPersons(std::string name, int flags, TPersistent* owner)
        : TXOMClassOf<TPerson>(TPerson::StaticClass(), std::move(name), flags, owner) {}
};

class TPet : public TXOMObject {
public:
    VX_CLASS_INFO()
    void DescribeProps() override { DefineProp("Name", 0)->InText = true; }
};

// Adds nothing of its own; the inherited source and target links are all that a relation entry
// needs here.
class TLink : public TXOMObject {
public:
    VX_CLASS_INFO()
};

// The pointers stay null until AfterConstruction has run, so a model has to be made with Construct
// before its classes can be used.
class TPeopleModel : public TXOMModel {
public:
    VX_CLASS_INFO()
    explicit TPeopleModel(TComponent* owner = nullptr) : TXOMModel(owner) {}
    TPersons* Persons = nullptr;
    TXOMClass* Pets = nullptr;
    TXOMRelation* Owns = nullptr;
    bool addDefault = false;

    // The base step comes first, then the classes, then the relation, because SetRelation needs
    // both class pointers to be set.
    void AfterConstruction() override {
        TXOMModel::AfterConstruction();
        CreateClassOnce(Persons, "Persons", kClassOwnRelations | kClassOwnNotifiers, this);
        CreateClassOnce(Pets, TPet::StaticClass(), "Pets", kClassOwnRelations | kClassOwnNotifiers, this);
        // Keeps a second run from creating another relation, as CreateClassOnce does for the
        // classes.
        if (!Owns) {
            Owns = Construct<TXOMRelation>(TLink::StaticClass(), "Owns", "owner", "pet", this);
            Owns->SetRelation(Persons, Pets, nullptr, kRelationRestrict);
        }
        // The flag is read at this point only, so it has no effect when set on a model that is
        // already built.
        if (addDefault) Persons->AddObject()->SetName("default");
    }
};

// The order of the builder calls is the order in which properties are listed, after the inherited
// ones; a test compares the whole sequence, so a new property must be added there too.
inline const TClassInfo& TPerson::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TPerson>("TPerson", &TXOMObject::StaticClass())
                                        .Int("Age", &TPerson::Age, &TPerson::SetAge)
                                        .Str("Nick", &TPerson::Nick, &TPerson::SetNick)
                                        .DateTime("Born", &TPerson::Born, &TPerson::SetBorn)
                                        .Bool("Active", &TPerson::Active, &TPerson::SetActive)
                                        .Float("Score", &TPerson::Score, &TPerson::SetScore)
                                        .Str("Vip", &TPerson::Vip, &TPerson::SetVip)
                                        .Strings("Notes", &TPerson::Notes, &TPerson::SetNotes)
                                        .Int64("Big", &TPerson::Big, &TPerson::SetBig)
                                        .Register();
    return info;
}

inline const TClassInfo& TPersons::StaticClass() {
    // The registered parent is TXOMClass, not the TXOMClassOf template that lies between them in
    // C++.
    static const TClassInfo& info = TClassBuilder<TPersons>("TPersons", &TXOMClass::StaticClass()).Register();
    return info;
}

inline const TClassInfo& TPet::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TPet>("TPet", &TXOMObject::StaticClass()).Register();
    return info;
}

inline const TClassInfo& TLink::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TLink>("TLink", &TXOMObject::StaticClass()).Register();
    return info;
}

inline const TClassInfo& TPeopleModel::StaticClass() {
    // The members are plain public fields, so lambdas stand in for getters. There is no setter:
    // the model creates these objects itself, and they are filled, not replaced.
    static const TClassInfo& info = TClassBuilder<TPeopleModel>("TPeopleModel", &TXOMModel::StaticClass())
                                        .Obj<TPersons>(
                                            "Persons", [](const TPeopleModel& m) { return m.Persons; }, nullptr, true)
                                        .Obj<TXOMClass>(
                                            "Pets", [](const TPeopleModel& m) { return m.Pets; }, nullptr, true)
                                        .Obj<TXOMRelation>(
                                            "Owns", [](const TPeopleModel& m) { return m.Owns; }, nullptr, true)
                                        .Register();
    return info;
}

// Frees a model or class at the end of a test.
template <class T>
struct Owned {
    // Freed through FreeObject when the holder goes out of scope, so nothing else may free it.
    // Locals end in reverse order, which means that a class declared after the one it links to is
    // freed first.
    T* p;
    explicit Owned(T* obj) : p(obj) {}
    ~Owned() { FreeObject(p); }
    T* operator->() const { return p; }
    T* get() const { return p; }
};

}  // namespace vx::testing
