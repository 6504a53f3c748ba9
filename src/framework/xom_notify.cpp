/*
 * Delivers change notifications to subscribed handlers, either inside the Dispatch call or later
 * from a queue. Dispatch walks the subscriber list itself when synchronous; otherwise Enqueue
 * copies the subscriptions into the shared queue, ResumeIfQueued posts a drain, and
 * DeliverNotifications empties the queue from the front. Subscribers and queued deliveries are the
 * same record type, told apart by the list that holds them. A record enters a set of live records
 * in AfterConstruction and leaves it in its destructor, which lets both paths test a pointer
 * before using it.
 */
#include "framework/xom_notify.h"

namespace vx {

const TClassInfo& TXOMNotifier::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TXOMNotifier>("TXOMNotifier", &TXOMObject::StaticClass()).Register();
    return info;
}

void TXOMNotifier::AfterConstruction() {
    TXOMObject::AfterConstruction();
    Handler = nullptr;
    NotifiedObject = nullptr;
    NotifiedClass = nullptr;
    Prop = nullptr;
    Subscriber = nullptr;
    NotifyThread().RecordCreated(this);
}

// RecordFreed still asks the record for its collection, so it has to be called here, before the
// base destructors run.
TXOMNotifier::~TXOMNotifier() {
    NotifyThread().RecordFreed(this);
}

const TClassInfo& TXOMNotifiers::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TXOMNotifiers>("TXOMNotifiers", &TXOMClass::StaticClass()).Register();
    return info;
}

TXOMNotifiers::TXOMNotifiers(std::string name, TPersistent* owner)
    : TXOMClassOf<TXOMNotifier>(TXOMNotifier::StaticClass(), std::move(name), 0, owner) {}

// Freeing the records drops their queued deliveries (see RecordFreed).
TXOMNotifiers::~TXOMNotifiers() = default;

bool TXOMNotifiers::IsQueue() const {
    return this == NotifyThread().Queue();
}

TXOMNotifier* TXOMNotifiers::Find(const TXOMNotifyEvent& handler) const {
    for (int i = Count() - 1; i >= 0; --i)
        if (GetItem(i)->Handler == handler) return GetItem(i);
    return nullptr;
}

TXOMNotifier* TXOMNotifiers::Add(const TXOMNotifyEvent& handler) {
    if (TXOMNotifier* existing = Find(handler)) return existing;
    TXOMNotifier* record = AddObject();
    record->Handler = handler;
    return record;
}

void TXOMNotifiers::Remove(const TXOMNotifyEvent& handler) {
    if (TXOMNotifier* record = Find(handler)) FreeObject(record);
}

// The sender is left out of the comparison, so equal changes from two senders are delivered once,
// with the first sender.
bool TXOMNotifiers::IsQueued(TObject*, TObject* obj, TXOMClass* cls, const TOMProp* prop, uint8_t kind,
                             const TXOMNotifyEvent& handler) const {
    for (int i = 0; i < Count(); ++i) {
        TXOMNotifier* d = GetItem(i);
        if (d->Handler == handler && d->NotifiedObject == obj && d->NotifiedClass == cls && d->Prop == prop &&
            d->Kind == kind)
            return true;
    }
    return false;
}

void TXOMNotifiers::Dispatch(TObject* sender, TObject* obj, TXOMClass* cls, const TOMProp* prop, uint8_t kind,
                             bool async) {
    // Enqueue has no kind parameter and reads LastKind from the list, so it is set before either
    // path starts.
    LastKind = kind;
    TXOMNotifyThread& thread = NotifyThread();
    if (!async) {
        std::lock_guard<std::recursive_mutex> listGuard(ClassLock);
        std::lock_guard<std::recursive_mutex> queueGuard(thread.Queue()->ClassLock);
        std::vector<TXOMNotifier*> snapshot;
        for (int i = 0; i < Count(); ++i) snapshot.push_back(GetItem(i));
        const std::string propName = prop ? prop->Name() : std::string();
        for (TXOMNotifier* record : snapshot) {
            // A record a handler has removed meanwhile is not called.
            if (!thread.IsLive(record) || record->Collection() != this || !record->Handler) continue;
            // A handler may unsubscribe itself and so free the record; the copy keeps the callable
            // alive until it returns.
            TXOMNotifyEvent handler = record->Handler;
            try {
                handler(sender, obj, cls, propName, kind);
            } catch (...) {
                // a failing synchronous handler stays subscribed; the others are still called
            }
        }
    } else {
        std::lock_guard<std::recursive_mutex> queueGuard(thread.Queue()->ClassLock);
        thread.Enqueue(sender, obj, cls, prop, this);
    }
    // Called after synchronous dispatch too, which gives a drain that could not be posted earlier
    // another try.
    thread.ResumeIfQueued();
}

// --- the queue

TXOMNotifyThread& NotifyThread() {
    // Never deleted, so records destroyed during static destruction can still report to it.
    static TXOMNotifyThread* thread = [] {
        auto* t = new TXOMNotifyThread;
        t->SetDispatcher(&QtNotifyDispatcher());
        return t;
    }();
    return *thread;
}

TXOMNotifiers* TXOMNotifyThread::Queue() {
    if (!queue_) queue_ = Construct<TXOMNotifiers>("thread notifiers", nullptr);
    return queue_;
}

void TXOMNotifyThread::Enqueue(TObject* sender, TObject* obj, TXOMClass* cls, const TOMProp* prop,
                               TXOMNotifiers* list) {
    TXOMNotifiers* queue = Queue();
    std::lock_guard<std::recursive_mutex> guard(list->ClassLock);
    for (int i = 0; i < list->Count(); ++i) {
        if (terminated_) break;
        TXOMNotifier* record = list->GetItem(i);
        // Merges repeats: three equal changes of one property before the drain give a handler one
        // delivery, not three.
        if (queue->IsQueued(sender, obj, cls, prop, list->LastKind, record->Handler)) continue;
        TXOMNotifier* d = queue->AddObject();
        d->Handler = record->Handler;
        d->Sender = sender;
        d->NotifiedObject = obj;
        d->NotifiedClass = cls;
        d->Prop = prop;
        d->Kind = list->LastKind;
        d->Subscriber = record;
    }
}

void TXOMNotifyThread::PurgeSubscriber(const TXOMNotifier* record) {
    if (!queue_ || !record) return;
    std::lock_guard<std::recursive_mutex> guard(queue_->ClassLock);
    for (int i = queue_->Count() - 1; i >= 0; --i)
        if (i < queue_->Count() && queue_->GetItem(i)->Subscriber == record) FreeObject(queue_->GetItem(i));
}

void TXOMNotifyThread::PurgeObject(const TObject* obj) {
    if (!queue_ || !obj) return;
    std::lock_guard<std::recursive_mutex> guard(queue_->ClassLock);
    for (int i = queue_->Count() - 1; i >= 0; --i) {
        if (i >= queue_->Count()) continue;
        TXOMNotifier* d = queue_->GetItem(i);
        if (d->NotifiedObject == obj || d->Sender == obj) FreeObject(d);
    }
}

void TXOMNotifyThread::RecordFreed(TXOMNotifier* record) {
    liveRecords_.erase(record);
    // Deliveries in the queue are nobody's subscriber, so the scan is skipped for them, which also
    // ends the recursion from PurgeSubscriber.
    if (queue_ && record->Collection() != queue_) PurgeSubscriber(record);
}

void TXOMNotifyThread::ResumeIfQueued() {
    if (!suspended_ || terminated_ || !queue_ || queue_->Count() == 0 || !dispatcher_) return;
    // A true suspended_ means that no drain is pending. It is cleared before Post because a
    // dispatcher may run the drain at once; clearing it afterwards would overwrite the true set by
    // the drain and block later wake-ups.
    suspended_ = false;
    bool posted = dispatcher_->Post([this] {
        try {
            DeliverNotifications();
        } catch (...) {
        }
        suspended_ = true;
    });
    if (!posted) suspended_ = true;
}

void TXOMNotifyThread::DeliverNotifications() {
    // The count is read again on each round, so deliveries queued by a handler go out in the same
    // drain. The values are copied under the lock and the handler runs outside it, so a slow
    // handler does not hold up enqueuing.
    while (!terminated_ && queue_ && queue_->Count() > 0) {
        TXOMNotifyEvent handler;
        TObject* sender;
        TObject* obj;
        TXOMClass* cls;
        std::string propName;
        uint8_t kind;
        TXOMNotifier* subscriber;
        {
            std::lock_guard<std::recursive_mutex> guard(queue_->ClassLock);
            TXOMNotifier* d = queue_->GetItem(0);
            handler = d->Handler;
            sender = d->Sender;
            obj = d->NotifiedObject;
            cls = d->NotifiedClass;
            propName = d->Prop ? d->Prop->Name() : std::string();
            kind = d->Kind;
            // Kept as a bare address: the handler may free this record before throwing, so it is
            // checked against the live records before it is freed.
            subscriber = d->Subscriber;
            FreeObject(d);  // the delivery leaves the queue before its handler runs
        }
        if (!handler) continue;
        try {
            handler(sender, obj, cls, propName, kind);
        } catch (...) {
            // A failing queued handler is unsubscribed from the class whose notification failed.
            if (IsLive(subscriber)) {
                try {
                    FreeObject(subscriber);
                } catch (...) {
                }
            }
        }
    }
}

}  // namespace vx
