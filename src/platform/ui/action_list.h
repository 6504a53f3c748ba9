#pragma once
// An action list: QActions in a fixed order, each with a category and a hint, and an update handler that
// runs whenever the application is idle, so enabled and visible states follow the program's state.
#include <QAction>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

namespace vx {

class TActionList : public QObject {
public:
    explicit TActionList(QObject* parent = nullptr);

    // A new action owned by the list; its object name is the name.
    QAction* Add(const QString& name, const QString& caption, const QString& category = {});
    // Takes an existing action into the list (the list becomes its parent).
    void Add(QAction* action, const QString& category = {});

    int Count() const { return static_cast<int>(actions_.size()); }
    QAction* Action(int index) const;  // nullptr out of range
    const std::vector<QAction*>& Actions() const { return actions_; }
    QAction* Find(const QString& name) const;

    static QString Category(const QAction* action);
    static void SetCategory(QAction* action, const QString& category);
    // The hint is the action's status tip (and its tool tip, once set); empty unless set.
    static QString Hint(const QAction* action);
    static void SetHint(QAction* action, const QString& hint);

    // Runs on every idle tick (through the error guard) and on Update; a call during a run is skipped.
    std::function<void()> OnUpdate;
    void Update();
    void SetIdleInterval(int milliseconds) { idle_.setInterval(milliseconds); }
    // Off: only Update runs the handler (tests drive it by hand).
    void SetIdleUpdates(bool on);

private:
    std::vector<QAction*> actions_;
    QTimer idle_;
    bool running_ = false;
};

}  // namespace vx
