/*
 * Exercises the object-model core with the person fixture and with bare classes: identity, cached
 * links, copying and moving, change states, merging, recursive link collection, debug lines and
 * triggers. Each test builds its own classes inside Owned, which frees them when the test ends.
 * Objects are then reached through raw pointers, so a pointer is good only while its object is
 * still held by a living class. States matter throughout, because they decide how marking and
 * merging treat an object.
 */
#include <gtest/gtest.h>

#include <regex>

#include "framework/om_static.h"
#include "framework/xom_model.h"
#include "om_fixture.h"

namespace vx::testing {
namespace {

TEST(OMObject, NewObjectIdentityStateAndClock) {
    Owned<TPersons> persons(Construct<TPersons>("P", 0, nullptr));
    TPerson* p = persons->AddObject();
    EXPECT_TRUE(
        std::regex_match(p->GUID(), std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})")))
        << p->GUID();
    EXPECT_EQ(p->OldGUID(), p->GUID());
    EXPECT_EQ(p->State(), omInserted);
    // The class was made with a null owner, and in that setting the creation time stays at 0.0.
    EXPECT_EQ(p->CreatedAt(), 0.0);
    // An object that was not copied from another is its own origin; the copy test below shows the
    // other case.
    EXPECT_EQ(p->Origin(), p);
    std::string first = p->GUID();
    p->SetGUID("a");
    // OldGUID goes back one step only. After "a" it holds the generated GUID, and after "b" it
    // holds "a", so the generated value is then gone.
    EXPECT_EQ(p->OldGUID(), first);
    p->SetGUID("b");
    EXPECT_EQ(p->OldGUID(), "a");
}

TEST(OMObject, LinksResolveLazilyAndAreForgottenOnChange) {
    Owned<TPersons> a(Construct<TPersons>("A", 0, nullptr));
    Owned<TPersons> b(Construct<TPersons>("B", 0, nullptr));
    // The class that source GUIDs are looked up in has to be known before GetSource is called; the
    // target sides stay without one.
    b->SetLinkClasses(a.get(), nullptr, nullptr);
    TPerson* target = a->AddObject();
    TPerson* other = a->AddObject();
    TPerson* linked = b->AddObject();
    linked->SetSourceGUID(target->GUID());
    // This first read resolves the text and fills the cache that the next two steps depend on.
    EXPECT_EQ(linked->GetSource(), target);
    target->SetGUID(other->GUID() + "x");  // the cache keeps the object while the link text stays
    // Writing the same text again is not a change, so the cached pointer survives. No object in
    // the class bears that GUID any more, so a fresh lookup could not return the target.
    linked->SetSourceGUID(linked->SourceGUID());
    EXPECT_EQ(linked->GetSource(), target);
    // A different text drops the cached pointer, and the next read looks up the new GUID.
    linked->SetSourceGUID(other->GUID());
    EXPECT_EQ(linked->GetSource(), other);
}

TEST(OMObject, CopyCloneAndMove) {
    Owned<TPersons> a(Construct<TPersons>("A", 0, nullptr));
    Owned<TPersons> b(Construct<TPersons>("B", 0, nullptr));
    TPerson* p = a->AddObject();
    p->SetName("Ann");
    p->age = 41;
    p->SetTargetGUID("{T}");
    p->SetState(omUpdated);

    // Cloning carries the GUID and the link texts but neither the name, the age nor the state, so
    // the clone starts as a new object. Its origin still leads back to the source.
    auto* clone = static_cast<TPerson*>(p->CloneTo(b.get()));
    EXPECT_EQ(clone->GUID(), p->GUID());
    EXPECT_EQ(clone->TargetGUID(), "{T}");
    EXPECT_EQ(clone->Name(), "");
    EXPECT_EQ(clone->State(), omInserted);
    EXPECT_EQ(clone->age, 0);
    EXPECT_EQ(clone->Origin(), p);

    // Copying takes the name and the published properties along as well. Both the clone and the
    // copy now sit in the second class under one GUID, so adding them does not reject duplicates.
    auto* copy = static_cast<TPerson*>(p->CopyTo(b.get()));
    EXPECT_EQ(copy->GUID(), p->GUID());
    EXPECT_EQ(copy->Name(), "Ann");
    EXPECT_EQ(copy->age, 41);
    EXPECT_EQ(copy->Origin(), p);

    // Moving hands over the same object, so the pointer stays valid. It lands at index 2 because
    // the clone and the copy hold 0 and 1.
    p->MoveTo(b.get());
    EXPECT_EQ(a->Count(), 0);
    EXPECT_EQ(b->GetItem(2), p);
    EXPECT_EQ(p->Name(), "Ann");
    // The pointer must not be used after this call; the count falls from 3 back to 2.
    p->MoveTo(nullptr);  // the trash bin frees it
    EXPECT_EQ(b->Count(), 2);
}

TEST(OMObject, MarkChangedKeepsInsertedAndSetsModified) {
    Owned<TPeopleModel> m(Construct<TPeopleModel>(nullptr));
    TPerson* p = m->Persons->AddObject();
    // Cleared first, so that the later check on the model can only be met by MarkChanged itself.
    m->SetModified(false);
    p->MarkChanged(nullptr, nullptr);
    EXPECT_EQ(p->State(), omInserted);
    EXPECT_TRUE(m->Modified());
    // An inserted object keeps its state because it is still new as a whole; one in omCreated
    // moves on to omUpdated.
    p->SetState(omCreated);
    p->MarkChanged(nullptr, nullptr);
    EXPECT_EQ(p->State(), omUpdated);
}

TEST(OMClass, AssignCopiesNoObjectsAndMergeChangesApplies) {
    Owned<TOMClass> a(Construct<TOMClass>(TOMObject::StaticClass(), "A", uint8_t{0}, nullptr));
    Owned<TOMClass> b(Construct<TOMClass>(TOMObject::StaticClass(), "B", uint8_t{0}, nullptr));
    a->Add();
    // Assign takes over the name of the class but leaves its one object behind.
    b->Assign(a.get());
    EXPECT_EQ(b->Name(), "A");
    EXPECT_EQ(b->Count(), 0);

    Owned<TOMClass> receiver(Construct<TOMClass>(TOMObject::StaticClass(), "R", uint8_t{0}, nullptr));
    Owned<TOMClass> changes(Construct<TOMClass>(TOMObject::StaticClass(), "C", uint8_t{0}, nullptr));
    TOMObject* mine = receiver->Add();
    mine->SetState(omCreated);
    mine->SetName("old");
    TOMObject* update = changes->Add();
    // The shared GUID is what pairs a change with the receiver's object.
    update->SetGUID(mine->GUID());
    update->SetName("new");
    update->SetState(omUpdated);
    TOMObject* dupe = changes->Add();
    dupe->SetGUID(mine->GUID());  // inserted, but already present
    // The merge empties the list of changes. The update overwrites the name and state of the
    // matching object, while the inserted duplicate is dropped: the count stays 1, and its empty
    // name does not replace "new".
    receiver->MergeChanges(changes.get());
    EXPECT_EQ(changes->Count(), 0);
    ASSERT_EQ(receiver->Count(), 1);
    EXPECT_EQ(receiver->GetItem(0)->Name(), "new");
    EXPECT_EQ(receiver->GetItem(0)->State(), omUpdated);

    // Items whose copy keeps their own state (a relation entry copies eight fields only) end the merge
    // too, and merging or posting a class into itself changes nothing.
    Owned<TModelRelations> entries(Construct<TModelRelations>("E"));
    Owned<TModelRelations> entryChanges(Construct<TModelRelations>("EC"));
    TModelRelation* entry = entries->AddObject();
    entry->SetState(omCreated);
    TModelRelation* changed = entryChanges->AddObject();
    changed->SetGUID(entry->GUID());
    changed->SetState(omUpdated);
    changed->RelationName = "renamed";
    entries->MergeChanges(entryChanges.get());
    EXPECT_EQ(entryChanges->Count(), 0);
    EXPECT_EQ(entry->RelationName, "renamed");
    // Marked as deleted so that a merge or post which did work on its own class would have an item
    // to remove; the count of 1 shows that the entry was left in place.
    entries->GetItem(0)->SetState(omDeleted);
    entries->MergeChanges(entries.get());
    entries->PostChanges(entries.get());
    EXPECT_EQ(entries->Count(), 1);
}

TEST(OMService, RecursiveCollectEndsOnACycle) {
    Owned<TPersons> people(Construct<TPersons>("P", 0, nullptr));
    Owned<TXOMClass> links(Construct<TXOMClass>(TLink::StaticClass(), "L", 0, nullptr));
    links->SetLinkClasses(people.get(), people.get(), nullptr);
    TPerson* x = people->AddObject();
    TPerson* y = people->AddObject();
    links->AddObject()->SetLinks(x, y, nullptr);
    links->AddObject()->SetLinks(y, x, nullptr);
    Owned<TPersons> found(Construct<TPersons>("F", 0, nullptr));
    // Starting from x, the first link yields y and the second, followed from y, yields x. The
    // links of x were followed already, so the walk stops with two results instead of circling.
    TOMService::CollectTargets(links.get(), x, true, found.get());
    ASSERT_EQ(found->Count(), 2);  // y, then x again, and no further
    EXPECT_EQ(found->GetItem(0)->GUID(), y->GUID());
    EXPECT_EQ(found->GetItem(1)->GUID(), x->GUID());
}

}  // namespace
}  // namespace vx::testing

namespace vx::testing {
namespace {

// Receiver for a bound event. The handler's parameter list has to fit TNotifyEvent, and the count
// shows how often it was really called.
struct FireCounter {
    int fired = 0;
    void On(TObject*) { ++fired; }
};

TEST(OMStatic, DebugLineNameAndTriggers) {
    Owned<TDebugLines> lines(Construct<TDebugLines>("Debug Info"));
    auto* line = static_cast<TDebugLine*>(lines->Add());
    line->Nesting = 2;
    line->UnitName = "u";
    line->ClssName = "c";
    line->MethdName = "m";
    line->Comment = "x";
    // The name is put together from the five fields with dots between them. Five parts of one
    // character and four dots give the length of 9.
    EXPECT_EQ(line->GetName(), "2.u.c.m.x");
    EXPECT_EQ(line->GetName().size(), 9u);
    // As the name is derived, the copy can only show the same text if all five fields were copied.
    auto* copy = static_cast<TDebugLine*>(line->CopyTo(lines.get()));
    EXPECT_EQ(copy->GetName(), "2.u.c.m.x");

    Owned<TTriggers> triggers(Construct<TTriggers>());
    FireCounter counter;
    auto* on = static_cast<TTrigger*>(triggers->Add());
    auto* off = static_cast<TTrigger*>(triggers->Add());
    on->Enabled = true;
    on->OnTrigger = TNotifyEvent::Bind<&FireCounter::On>(&counter);
    int param = 0;
    // The parameter reaches the disabled trigger too, but only the enabled one is marked as fired
    // and calls its handler, hence one call for two triggers.
    triggers->FireAll(&param);
    EXPECT_EQ(counter.fired, 1);
    EXPECT_TRUE(on->Fired);
    EXPECT_FALSE(off->Fired);
    EXPECT_EQ(off->Param, &param);
}

}  // namespace
}  // namespace vx::testing
