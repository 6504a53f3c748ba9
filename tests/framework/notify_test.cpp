/*
 * Tests how changes in a model reach subscribers, directly during the change or later through a
 * queue. Adding, removing and changing a property call the handlers at once, while validation
 * results wait in the queue of the notify thread until the dispatcher runs them. The fixture
 * installs a dispatcher driven by hand, so a test decides when queued calls arrive and can inspect
 * the queue before that. A Listener records its calls and can be told to unsubscribe, throw or
 * free an object from inside the handler.
 */
#include <gtest/gtest.h>

#include "om_fixture.h"

namespace vx::testing {
namespace {

struct Call {
    TObject* obj;
    std::string prop;
    int kind;
    std::string seen;  // what the handler could read of the object or class during the call
};

struct Listener {
    std::vector<Call> calls;
    bool raise = false;
    TXOMClass* unsubscribeFrom = nullptr;
    TXOMNotifyEvent self;
    bool freeRemoved = false;
    // The call is recorded before the listener misbehaves, so a handler that unsubscribes or
    // throws still shows that it was called.
    void On(TObject*, TObject* obj, TXOMClass* cls, const std::string& prop, uint8_t kind) {
        std::string seen;
        auto* x = dynamic_cast<TXOMObject*>(obj);
        // On removal the object's name and the class count are read during the call, which proves
        // that the object is still whole and still listed at that moment.
        if (kind == nkRemoved) seen = x ? x->Name() + " in " + std::to_string(cls->Count()) : "?";
        calls.push_back({obj, prop, kind, seen});
        if (kind == nkRemoved && freeRemoved) {
            EXPECT_THROW(FreeObject(x), Exception);  // refused: the object is already going
        }
        if (unsubscribeFrom) unsubscribeFrom->RemoveNotifier(self);
        if (raise) throw Exception("handler failed");
    }
    TXOMNotifyEvent Handler() {
        // A copy is kept because RemoveNotifier needs a handler equal to the one subscribed.
        self = TXOMNotifyEvent::Bind<&Listener::On>(this);
        return self;
    }
};

// The dispatcher is declared before the model, so it is destroyed after it. The earlier dispatcher
// is remembered while the fixture is built, before SetUp replaces it.
class NotifyTest : public ::testing::Test {
protected:
    TManualDispatcher dispatcher;
    INotifyDispatcher* previous = NotifyThread().Dispatcher();
    Owned<TPeopleModel> m{Construct<TPeopleModel>(nullptr)};
    void SetUp() override {
        NotifyThread().SetDispatcher(&dispatcher);
        // Switched on here for this class; tests that use the pets class switch it on there
        // themselves.
        m->Persons->NotifyChanges = true;
    }
    void TearDown() override {
        // Waiting deliveries are run while the manual dispatcher is still installed, so none is
        // left for the one being restored.
        dispatcher.RunPending();
        NotifyThread().SetDispatcher(previous);
    }
    int Queued() { return NotifyThread().Queue()->Count(); }
};

TEST_F(NotifyTest, ASubscriberIsCalledOncePerSynchronousNotification) {
    Listener a;
    m->Persons->AddNotifier(a.Handler());
    // Subscribing the same handler again has no effect, so the count stays 1 and each change is
    // reported once.
    m->Persons->AddNotifier(a.Handler());
    EXPECT_EQ(m->Persons->Notifiers->Count(), 1);
    TPerson* p = m->Persons->AddObject();
    SetPropVariant(p->FindProp("Age"), nullptr, p, Variant(4));
    // Added, then the default of "Vip" applied on adding, then the change of "Age".
    ASSERT_EQ(a.calls.size(), 3u);
    EXPECT_EQ(a.calls[0].kind, nkAdded);
    EXPECT_EQ(a.calls[1].prop, "Vip");
    EXPECT_EQ(a.calls[2].kind, nkPropertyChanged);
    EXPECT_EQ(a.calls[2].prop, "Age");
    EXPECT_EQ(a.calls[2].obj, p);
    EXPECT_EQ(p->vip, "0");
}

TEST_F(NotifyTest, AHandlerThatUnsubscribesDoesNotMakeTheNextMissTheDispatch) {
    Listener first, second;
    m->Persons->AddNotifier(first.Handler());
    m->Persons->AddNotifier(second.Handler());
    first.unsubscribeFrom = m->Persons;
    TPerson* p = m->Persons->AddObject();
    // The first listener removed itself during the "added" call and therefore misses the default
    // that follows. The second gets both, although the list of subscribers shrank in the middle of
    // the dispatch.
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(second.calls.size(), 2u);  // added, and the default applied on adding
    SetPropVariant(p->FindProp("Age"), nullptr, p, Variant(4));
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(second.calls.size(), 3u);
}

TEST_F(NotifyTest, QueuedDeliveriesArriveInOrderOnceAndOnePerChange) {
    Listener a;
    m->Persons->AddNotifier(a.Handler());
    TPerson* p = m->Persons->AddObject();
    // Drops the calls made directly by AddObject, so that only queued ones are counted from here
    // on.
    a.calls.clear();
    std::string msg;
    p->Validate(nullptr, msg, nullptr);
    p->Validate(nullptr, msg, nullptr);  // the same change again: not queued twice
    // Validating a single property is a different notification from validating the object, so it
    // gets its own entry and the queue holds 2.
    p->Validate(nullptr, msg, p->FindProp("Age"));
    EXPECT_EQ(Queued(), 2);
    EXPECT_TRUE(a.calls.empty());
    EXPECT_EQ(dispatcher.Pending(), 1);  // one drain per wake-up
    dispatcher.RunPending();
    ASSERT_EQ(a.calls.size(), 2u);
    EXPECT_EQ(a.calls[0].kind, nkObjectValidated);
    EXPECT_EQ(a.calls[1].kind, nkPropertyValidated);
    EXPECT_EQ(Queued(), 0);
    // Once the queue is drained the thread is suspended again until something new is queued.
    EXPECT_TRUE(NotifyThread().Suspended());
}

TEST_F(NotifyTest, RemovingAnObjectDropsItsPendingDeliveries) {
    Listener a;
    m->Persons->AddNotifier(a.Handler());
    TPerson* p = m->Persons->AddObject();
    std::string msg;
    p->Validate(nullptr, msg, nullptr);
    // Cleared after the validation was queued. The single call found below is thus the removal,
    // and the renaming in between adds none.
    a.calls.clear();
    p->SetName("Ann");
    a.freeRemoved = true;  // a handler that frees the object it is told about frees nothing twice
    FreeObject(p);
    // The removal reaches the subscriber at once, while the object is whole and still in its class; the
    // queued validation is dropped and nothing more arrives.
    ASSERT_EQ(a.calls.size(), 1u);
    EXPECT_EQ(a.calls[0].kind, nkRemoved);
    EXPECT_EQ(a.calls[0].seen, "Ann in 1");
    EXPECT_EQ(m->Persons->Count(), 0);
    EXPECT_EQ(Queued(), 0);
    dispatcher.RunPending();
    EXPECT_EQ(a.calls.size(), 1u);
    a.freeRemoved = false;

    // Also when the class is being cleared.
    TPerson* q = m->Persons->AddObject();
    q->Validate(nullptr, msg, nullptr);
    m->Persons->Clear();
    EXPECT_EQ(Queued(), 0);
}

TEST_F(NotifyTest, AFailingQueuedHandlerIsCalledOnceAndUnsubscribed) {
    Listener bad, good;
    m->Persons->AddNotifier(bad.Handler());
    m->Persons->AddNotifier(good.Handler());
    // From here the handler also throws in the direct calls made by AddObject. Those failures
    // neither stop the adding nor end the subscription; only a failure in a queued call does.
    bad.raise = true;
    TPerson* p = m->Persons->AddObject();
    std::string msg;
    p->Validate(nullptr, msg, nullptr);
    dispatcher.RunPending();
    EXPECT_EQ(m->Persons->Notifiers->Count(), 1);
    p->Validate(nullptr, msg, p->FindProp("Nick"));
    dispatcher.RunPending();
    // Direct calls are recorded in the same list, so only the two validation kinds are counted.
    // The value 1 shows that the second validation no longer reached the failing handler.
    int badQueued = 0;
    for (const Call& c : bad.calls) badQueued += c.kind == nkObjectValidated || c.kind == nkPropertyValidated;
    EXPECT_EQ(badQueued, 1);
    // The other subscriber still receives the later validation, so one failing handler doesn't
    // disturb the rest.
    EXPECT_EQ(good.calls.back().kind, nkPropertyValidated);
}

TEST_F(NotifyTest, UnsubscribingDropsOnlyThatSubscriptionsDeliveries) {
    Listener a;
    m->Pets->NotifyChanges = true;
    // One handler with two subscriptions: dropping entries by handler alone would also lose the
    // delivery for the pet.
    m->Persons->AddNotifier(a.Handler());
    m->Pets->AddNotifier(a.Handler());
    std::string msg;
    m->Persons->AddObject()->Validate(nullptr, msg, nullptr);
    m->Pets->AddObject()->Validate(nullptr, msg, nullptr);
    EXPECT_EQ(Queued(), 2);
    m->Persons->RemoveNotifier(a.Handler());
    EXPECT_EQ(Queued(), 1);
    a.calls.clear();
    dispatcher.RunPending();
    ASSERT_EQ(a.calls.size(), 1u);
}

TEST_F(NotifyTest, BroadcastQueuesOneNotificationPerNotifyingClass) {
    Listener a;
    m->Pets->NotifyChanges = true;
    m->AddNotifierToAll(a.Handler());
    // The second argument sends the broadcast through the queue. Only persons and pets have
    // notifications switched on, which gives two entries, delivered with persons first.
    m->Broadcast(nkDestroyed, true);
    EXPECT_EQ(Queued(), 2);
    dispatcher.RunPending();
    ASSERT_EQ(a.calls.size(), 2u);
    EXPECT_EQ(a.calls[0].obj, m->Persons);
    EXPECT_EQ(a.calls[1].obj, m->Pets);
    // The switch for the whole model overrides the setting of the single classes, so nothing is
    // queued.
    m->NotificationsOn = false;
    m->Broadcast(nkDestroyed, true);
    EXPECT_EQ(Queued(), 0);
    m->NotificationsOn = true;
}

}  // namespace
}  // namespace vx::testing
