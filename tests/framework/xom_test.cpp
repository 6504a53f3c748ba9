/*
 * Tests the object model: lists that create and hold their objects, sorting by property, copying,
 * property text and relations between classes. The first tests use standalone TPersons lists; the
 * RelationTest cases share a model in which one link joins Ann to Rex. Freeing an object there
 * first consults the relations of its class, which either refuse or take the object's links along.
 */
#include <gtest/gtest.h>

#include "om_fixture.h"

namespace vx::testing {
namespace {

std::vector<std::string> Names(TXOMClass* c) {
    std::vector<std::string> out;
    for (int i = 0; i < c->Count(); ++i) out.push_back(c->GetItem(i)->Name());
    return out;
}

TPersons* Fill(TPersons* c, std::initializer_list<const char*> names) {
    for (const char* n : names) c->AddObject()->SetName(n);
    return c;
}

TEST(XOMClass, MaxObjectsRefusesWithCode100AndTheClassText) {
    Owned<TPersons> c(Construct<TPersons>("Persons", 0, nullptr));
    // Zero is a real limit and refuses the first object, while -1 means no limit. With MaxObjects
    // at 5 and five objects held, the next add throws.
    c->MaxObjects = 0;
    EXPECT_TRUE(c->IsFull());
    try {
        c->AddObject();
        FAIL();
    } catch (const EXOMError& e) {
        EXPECT_EQ(e.Code(), 100);
        EXPECT_EQ(e.Message(), "Persons: Maximum number of objects reached.");
    }
    EXPECT_EQ(c->Count(), 0);
    c->MaxObjects = -1;
    EXPECT_FALSE(c->IsFull());
    for (int i = 0; i < 5; ++i) c->AddObject();
    EXPECT_EQ(c->Count(), 5);
    c->MaxObjects = 5;
    EXPECT_THROW(c->AddObject(), EXOMError);
}

TEST(XOMClass, ExchangeCursorAndMarking) {
    Owned<TPersons> c(Fill(Construct<TPersons>("P", 0, nullptr), {"a", "b", "c", "d", "e", "f"}));
    c->Exchange(2, 5);
    EXPECT_EQ(Names(c.get()), (std::vector<std::string>{"a", "b", "f", "d", "e", "c"}));
    c->Exchange(5, 2);
    // Equal or out-of-range positions are ignored: six objects have the indexes 0 to 5, so -1 and
    // 6 leave the order alone.
    c->Exchange(1, 1);
    c->Exchange(-1, 3);
    c->Exchange(0, 6);
    EXPECT_EQ(Names(c.get()), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));

    // The cursor stops at both ends: Next after Last stays on "f", and Prior after First stays on
    // "a".
    EXPECT_EQ(c->Last()->Name(), "f");
    EXPECT_EQ(c->Next()->Name(), "f");
    EXPECT_EQ(c->First()->Name(), "a");
    EXPECT_EQ(c->Prior()->Name(), "a");
    EXPECT_EQ(c->Next()->Name(), "b");

    c->GetItem(0)->Mark();
    EXPECT_EQ(c->CountMarked(), 1);
    c->MarkAll();
    c->AddObject();
    // Seven, not six: the object added after MarkAll comes out marked too.
    EXPECT_EQ(c->CountMarked(), 7);
    c->UnmarkAll();
    c->GetItem(3)->Mark();
    EXPECT_EQ(c->CountMarked() + c->CountUnmarked(), c->Count());
}

TEST(XOMClass, AssignCopiesObjectsKeepingGuidsAndFromItselfChangesNothing) {
    Owned<TPersons> a(Fill(Construct<TPersons>("A", 0, nullptr), {"x", "y"}));
    Owned<TPersons> b(Fill(Construct<TPersons>("B", 0, nullptr), {"old"}));
    a->GetItem(1)->age = 9;
    // Assign replaces what b held, so "old" goes, and the copies carry the GUIDs of their
    // originals. Assigning a list to itself must not empty it before it is read.
    b->Assign(a.get());
    EXPECT_EQ(Names(b.get()), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(b->GetItem(0)->GUID(), a->GetItem(0)->GUID());
    EXPECT_EQ(b->GetItem(1)->age, 9);
    b->Assign(b.get());
    EXPECT_EQ(Names(b.get()), (std::vector<std::string>{"x", "y"}));
}

// Direction 0 sorts upwards and 1 downwards: the ages -5, 0, 3, -10, 7 of a to e give d, a, b, c,
// e and then the exact reverse. The Boolean cases leave expected empty, because objects with equal
// keys may come in either order and are checked by value instead.
struct SortCase {
    const char* prop;
    int direction;
    std::vector<std::string> expected;
};

TEST(XOMSort, SortsByPropertyKeys) {
    const SortCase cases[] = {
        {"Nick", 0, {"b", "a", "c", "d", "e"}},  // case ignored: apple, Banana, cherry, date, Elder
        {"Age", 0, {"d", "a", "b", "c", "e"}},   // -10, -5, 0, 3, 7: negatives in numeric order
        {"Age", 1, {"e", "c", "b", "a", "d"}},
        {"Active", 0, {}},  // a plain Boolean sorts by its text: "FALSE" before "TRUE"
        {"Marked", 0, {}},  // the Boolean code: true first
        {"NoSuchProperty", 0, {"a", "b", "c", "d", "e"}},
    };
    for (const SortCase& sc : cases) {
        Owned<TPersons> c(Fill(Construct<TPersons>("P", 0, nullptr), {"a", "b", "c", "d", "e"}));
        const char* nicks[] = {"Banana", "apple", "cherry", "date", "Elder"};
        int ages[] = {-5, 0, 3, -10, 7};
        bool active[] = {true, false, true, false, false};
        for (int i = 0; i < 5; ++i) {
            c->GetItem(i)->nick = nicks[i];
            c->GetItem(i)->age = ages[i];
            c->GetItem(i)->active = active[i];
            c->GetItem(i)->SetMarked(active[i]);
        }
        c->Sort({sc.prop}, sc.direction);
        std::vector<std::string> got = Names(c.get());
        if (std::string(sc.prop) == "Active") {
            EXPECT_FALSE(c->GetItem(0)->active || c->GetItem(1)->active || c->GetItem(2)->active);
            EXPECT_TRUE(c->GetItem(3)->active && c->GetItem(4)->active);
        } else if (std::string(sc.prop) == "Marked") {
            EXPECT_TRUE(c->GetItem(0)->Marked() && c->GetItem(1)->Marked());
            EXPECT_FALSE(c->GetItem(2)->Marked() || c->GetItem(3)->Marked() || c->GetItem(4)->Marked());
        } else {
            EXPECT_EQ(got, sc.expected) << sc.prop << " " << sc.direction;
        }
    }
    // Numbers of any size and sign in numeric order, also past nine integer digits and below 1e-7.
    Owned<TPersons> big(Construct<TPersons>("B", 0, nullptr));
    const double sizes[] = {3e9, -1e-9, 5e8, -2e10, 0.5, -3e9, -7.25, 1e20, -1e-8};
    for (double v : sizes) big->AddObject()->score = v;
    big->Sort({"Score"}, 0);
    std::vector<double> order;
    for (int i = 0; i < big->Count(); ++i) order.push_back(big->GetItem(i)->score);
    EXPECT_EQ(order, (std::vector<double>{-2e10, -3e9, -7.25, -1e-8, -1e-9, 0.5, 5e8, 3e9, 1e20}));

    std::vector<int> ints{5, -3, 9, 0, -3};
    TXOMQuickSort().SortIntegers(ints);
    EXPECT_EQ(ints, (std::vector<int>{-3, -3, 0, 5, 9}));
}

TEST(XOMObject, AssignKeepGuidAndTargetPropsRoundTrip) {
    Owned<TPersons> c(Construct<TPersons>("P", 0, nullptr));
    TPerson* src = c->AddObject();
    TPerson* dst = c->AddObject();
    std::string dstGuid = dst->GUID();
    src->SetName("Smith, \"Jo\" Jr");
    src->nick = "a b,c";
    src->age = 5;
    // Copies the properties but not the identity: dst keeps its own GUID and remembers the one of
    // src in OldGUID.
    dst->AssignKeepGUID(src);
    EXPECT_EQ(dst->GUID(), dstGuid);
    EXPECT_EQ(dst->OldGUID(), src->GUID());
    EXPECT_EQ(dst->Name(), src->Name());

    std::string text = src->GetTargetProps();
    // Name and nick both contain commas, yet the property text has none, so the values are encoded
    // and must decode to the same strings.
    EXPECT_EQ(text.find(','), std::string::npos) << text;
    TPerson* other = c->AddObject();
    other->SetTargetProps(text);
    EXPECT_EQ(other->Name(), "Smith, \"Jo\" Jr");
    EXPECT_EQ(other->nick, "a b,c");
    EXPECT_EQ(other->age, 5);
    EXPECT_EQ(other->GUID(), src->GUID());  // the GUID is a stored text property too
}

// Members are initialised in declaration order, so m has to stand before ann and rex, which are
// created through it. SetUp then joins the two with a single link in Owns, and the tests count on
// that one link being there.
class RelationTest : public ::testing::Test {
protected:
    Owned<TPeopleModel> m{Construct<TPeopleModel>(nullptr)};
    TPerson* ann = m->Persons->AddObject();
    TXOMObject* rex = m->Pets->AddObject();
    void SetUp() override {
        ann->SetName("Ann");
        rex->SetName("Rex");
        m->Owns->AddObject()->SetLinks(ann, rex, nullptr);
    }
};

TEST_F(RelationTest, RestrictRefusesWithTheFullMessageAndLetsGoOnceUnlinked) {
    ann->nick = "Annie";
    try {
        // A refusal must leave ann fully usable: the same pointer serves the lookups below and is
        // freed for good once the link is gone.
        FreeObject(ann);
        FAIL();
    } catch (const ERIFailed& e) {
        EXPECT_EQ(e.Message(),
                  "Annie: \n\r\n\rReferential integrity violated.\n\r\n\rThere are still related objects defined."
                  "\n\r\n\r\"Owns\".");
    }
    ASSERT_EQ(m->Persons->Count(), 1);  // still there, unchanged
    EXPECT_EQ(m->Persons->GetItem(0), ann);
    try {
        FreeObject(rex);  // the pet side of a restricting relation refuses as well
        FAIL();
    } catch (const ERIFailed&) {
    }
    // A null argument sets no condition, so either end alone finds the link.
    EXPECT_EQ(m->Owns->FindLink(ann, nullptr, nullptr), m->Owns->GetItem(0));
    EXPECT_EQ(m->Owns->FindLink(nullptr, rex, nullptr), m->Owns->GetItem(0));
    m->Owns->DeleteLinks(ann, rex, nullptr);
    EXPECT_EQ(m->Owns->FindLink(ann, nullptr, nullptr), nullptr);
    EXPECT_EQ(m->Owns->Count(), 0);
    FreeObject(ann);
    EXPECT_EQ(m->Persons->Count(), 0);
}

TEST_F(RelationTest, ClearingNeverRaises) {
    // Ann still has a restricting link, so freeing her singly would throw ERIFailed; Clear empties
    // the list regardless.
    m->Persons->Clear();
    EXPECT_EQ(m->Persons->Count(), 0);
    m->ClearAllClasses();
    EXPECT_EQ(m->Owns->Count(), 0);
}

TEST_F(RelationTest, CascadeFreesOnlyTheLinks) {
    // Setting the relation again replaces the restricting rule with a cascading one: freeing ann
    // takes her link along, but neither rex nor bob's link.
    m->Owns->SetRelation(m->Persons, m->Pets, nullptr, kRelationCascade);
    TPerson* bob = m->Persons->AddObject();
    m->Owns->AddObject()->SetLinks(bob, rex, nullptr);
    FreeObject(ann);
    EXPECT_EQ(m->Persons->Count(), 1);
    EXPECT_EQ(m->Pets->Count(), 1);
    ASSERT_EQ(m->Owns->Count(), 1);
    EXPECT_EQ(m->Owns->GetItem(0)->GetSource(), bob);

    // The link that goes is the one linking the freed object, also when another link shares its GUID and
    // comes first, and also when the link was copied in from elsewhere (its Origin is another object).
    TPerson* cid = m->Persons->AddObject();
    TOMObject* cidsLink = m->Owns->GetItem(0)->CopyTo(m->Owns);  // a copy: same GUID, Origin bob's link
    cidsLink->SetLinks(cid, rex, nullptr);
    FreeObject(cid);
    ASSERT_EQ(m->Owns->Count(), 1);
    EXPECT_EQ(m->Owns->GetItem(0)->GetSource(), bob);
    EXPECT_EQ(m->Persons->Count(), 1);
}

// A link that refuses to go while told to.
class TStubbornLink : public TXOMObject {
public:
    VX_CLASS_INFO()
    static inline bool refuse = false;
    // Throwing here stops the destruction before the object is gone, so the link survives the
    // attempt. The flag is static because the relation creates its links itself and the test
    // switches the refusal for the class, not for one object.
    void BeforeDestruction() override {
        if (refuse) throw Exception("not now");
        TXOMObject::BeforeDestruction();
    }
};
const TClassInfo& TStubbornLink::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TStubbornLink>("TStubbornLink", &TXOMObject::StaticClass()).Register();
    return info;
}

TEST_F(RelationTest, AnObjectWhoseCascadeFailedCanStillBeFreedLater) {
    // The relation is told the class of its links, so AddObject makes TStubbornLink objects that
    // run the override above.
    auto* walks = Construct<TXOMRelation>(TStubbornLink::StaticClass(), "Walks", "", "", m.get());
    walks->SetRelation(m->Persons, m->Pets, nullptr, kRelationCascade);
    TPerson* bob = m->Persons->AddObject();
    walks->AddObject()->SetLinks(bob, rex, nullptr);
    TStubbornLink::refuse = true;
    EXPECT_THROW(FreeObject(bob), Exception);
    // Ann and bob: the failed cascade left bob in his list, and the next attempt must run the
    // cascade again instead of taking him as already on his way out.
    EXPECT_EQ(m->Persons->Count(), 2);
    TStubbornLink::refuse = false;
    FreeObject(bob);
    EXPECT_EQ(m->Persons->Count(), 1);
    EXPECT_EQ(walks->Count(), 0);
}

TEST_F(RelationTest, RelationsOfAClassComeInRegistrationOrder) {
    Owned<TXOMRelation> second(Construct<TXOMRelation>(TLink::StaticClass(), "Feeds", "", "", m.get()));
    second->SetRelation(m->Pets, m->Persons, nullptr, 0);
    TModelRelations* rels = m->Persons->GetRelations();
    // Persons is the first class of Owns and the second of Feeds; both relations count, in the
    // order they were made.
    ASSERT_EQ(rels->Count(), 2);
    EXPECT_EQ(rels->GetItem(0)->ToText(), "Owns");
    EXPECT_EQ(rels->GetItem(1)->ToText(), "Feeds");
    EXPECT_EQ(ann->RelationCount(), 2);
    EXPECT_EQ(m->FindClassByName("pErSoNs"), m->Persons);
    EXPECT_EQ(m->FindClassByName("nobody"), nullptr);
}

}  // namespace
}  // namespace vx::testing
