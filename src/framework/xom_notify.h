#pragma once
// Change notification. A class's subscribers (TXOMNotifiers "Class Notifiers") receive notifications at once
// (synchronous) or later: queued in the process-wide queue and delivered on the user-interface thread, the
// whole queue per wake-up. The wake-up is a dispatcher posting one drain to the UI thread; tests use a
// manual one.
//
// A delivery leaves the queue before its handler runs, so a handler that unsubscribes or frees its object
// cannot free the delivery twice; synchronous dispatch walks a snapshot of the subscribers, so none is
// skipped or called twice; deliveries are dropped by subscriber record, never by handler across classes.
// The removal of an object (kind 1) is delivered at once, while the object is whole and still in its class:
// queued, it would be dropped with the object's other deliveries and never arrive.
#include <functional>
#include <set>

#include "framework/xom.h"

namespace vx {

class TXOMNotifier : public TXOMObject {
public:
    VX_CLASS_INFO()
    ~TXOMNotifier() override;

    TXOMNotifyEvent Handler;
    TObject* Sender = nullptr;
    TObject* NotifiedObject = nullptr;
    TXOMClass* NotifiedClass = nullptr;
    const TOMProp* Prop = nullptr;
    uint8_t Kind = 0;
    TXOMNotifier* Subscriber = nullptr;  // in a queued delivery: the record it was queued for

    void AfterConstruction() override;
};

class TXOMNotifiers : public TXOMClassOf<TXOMNotifier> {
public:
    VX_CLASS_INFO()
    TXOMNotifiers(std::string name, TPersistent* owner);
    ~TXOMNotifiers() override;

    uint8_t LastKind = 0;

    using TXOMClassOf<TXOMNotifier>::Add;
    // Frees the handler's record and drops the deliveries queued for it.
    virtual void Remove(const TXOMNotifyEvent& handler);
    virtual TXOMNotifier* Find(const TXOMNotifyEvent& handler) const;
    // The handler's record, made when there is none: a handler is subscribed at most once per list.
    virtual TXOMNotifier* Add(const TXOMNotifyEvent& handler);
    virtual bool IsQueued(TObject* sender, TObject* obj, TXOMClass* cls, const TOMProp* prop, uint8_t kind,
                          const TXOMNotifyEvent& handler) const;
    virtual void Dispatch(TObject* sender, TObject* obj, TXOMClass* cls, const TOMProp* prop, uint8_t kind, bool async);
    bool IsQueue() const;
};

// Posts a drain of the queue to the user-interface thread.
class INotifyDispatcher {
public:
    virtual ~INotifyDispatcher() = default;
    // Returns false when nothing could be posted (no event loop); the queue then waits for the next wake-up.
    virtual bool Post(std::function<void()> drain) = 0;
};

// Holds posted drains until the test runs them.
class TManualDispatcher : public INotifyDispatcher {
public:
    bool Post(std::function<void()> drain) override {
        pending_.push_back(std::move(drain));
        return true;
    }
    int Pending() const { return static_cast<int>(pending_.size()); }
    void RunPending() {
        auto run = std::move(pending_);
        pending_.clear();
        for (auto& f : run) f();
    }

private:
    std::vector<std::function<void()>> pending_;
};

// Posts through the Qt event loop of the application (QtCore); without an application nothing is posted.
INotifyDispatcher& QtNotifyDispatcher();

// The notification thread's stand-in: the queue and its wake-ups.
class TXOMNotifyThread {
public:
    TXOMNotifiers* Queue();
    void SetDispatcher(INotifyDispatcher* dispatcher) { dispatcher_ = dispatcher; }
    INotifyDispatcher* Dispatcher() const { return dispatcher_; }

    void Enqueue(TObject* sender, TObject* obj, TXOMClass* cls, const TOMProp* prop, TXOMNotifiers* list);
    // Drops every delivery queued for this subscriber record.
    void PurgeSubscriber(const TXOMNotifier* record);
    // Drops every delivery that concerns the object (as notified object or sender).
    void PurgeObject(const TObject* obj);
    // Posts a drain when something is queued and no drain is pending.
    void ResumeIfQueued();
    void DeliverNotifications();
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    bool Suspended() const { return suspended_; }

    void RecordCreated(TXOMNotifier* record) { liveRecords_.insert(record); }
    void RecordFreed(TXOMNotifier* record);
    bool IsLive(const TXOMNotifier* record) const { return liveRecords_.count(const_cast<TXOMNotifier*>(record)) > 0; }

private:
    TXOMNotifiers* queue_ = nullptr;
    INotifyDispatcher* dispatcher_ = nullptr;
    bool suspended_ = true;
    bool terminated_ = false;
    std::set<TXOMNotifier*> liveRecords_;
};

TXOMNotifyThread& NotifyThread();

// The object model's shut-down: the queue is only told to stop; nothing is delivered after it.
inline void FinalizeObjectModel() {
    NotifyThread().Terminate();
}

}  // namespace vx
