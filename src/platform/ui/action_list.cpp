/*
 * Keeps an ordered list of actions, owned through the Qt parent link, and calls the OnUpdate
 * handler on a timer so that their state can be refreshed. The category and hint are stored on the
 * QAction itself, so the static accessors work for actions outside the list as well.
 */
#include "platform/ui/action_list.h"

#include <QVariant>
#include <algorithm>

#include "platform/ui/guard.h"

namespace vx {

namespace {
constexpr char kCategory[] = "vxCategory";
constexpr int kIdleInterval = 100;  // often enough to look immediate, rare enough to cost nothing
}  // namespace

TActionList::TActionList(QObject* parent) : QObject(parent) {
    idle_.setInterval(kIdleInterval);
    connect(&idle_, &QTimer::timeout, this, [this] { Update(); });
    idle_.start();
}

QAction* TActionList::Add(const QString& name, const QString& caption, const QString& category) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    Add(action, category);
    return action;
}

void TActionList::Add(QAction* action, const QString& category) {
    // A null or an action already listed is ignored, which also keeps destroyed from being
    // connected twice.
    if (!action || std::find(actions_.begin(), actions_.end(), action) != actions_.end()) return;
    // From here on the list deletes the action, even one that was created elsewhere.
    action->setParent(this);
    SetCategory(action, category);
    actions_.push_back(action);
    // An action freed elsewhere leaves the list.
    connect(action, &QObject::destroyed, this, [this](QObject* gone) {
        // The object is already being destroyed, so its pointer is only compared, never followed.
        actions_.erase(std::remove(actions_.begin(), actions_.end(), gone), actions_.end());
    });
}

QAction* TActionList::Action(int index) const {
    return index >= 0 && index < Count() ? actions_[static_cast<size_t>(index)] : nullptr;
}

QAction* TActionList::Find(const QString& name) const {
    for (QAction* a : actions_)
        if (a->objectName() == name) return a;
    return nullptr;
}

QString TActionList::Category(const QAction* action) {
    return action ? action->property(kCategory).toString() : QString();
}

void TActionList::SetCategory(QAction* action, const QString& category) {
    if (action) action->setProperty(kCategory, category);
}

QString TActionList::Hint(const QAction* action) {
    return action ? action->statusTip() : QString();
}

void TActionList::SetHint(QAction* action, const QString& hint) {
    if (!action) return;
    action->setStatusTip(hint);
    action->setToolTip(hint);
}

void TActionList::Update() {
    // A handler that runs an event loop, for instance through a dialog, lets the timer fire again;
    // running_ stops that nested call.
    if (running_ || !OnUpdate) return;
    running_ = true;
    Guarded([this] { OnUpdate(); });
    running_ = false;
}

// Stopping the timer ends only the periodic calls; a direct Update still runs the handler.
void TActionList::SetIdleUpdates(bool on) {
    if (on)
        idle_.start();
    else
        idle_.stop();
}

}  // namespace vx
