/*
 * Queues notification draining on the Qt application object, so it runs later from that object's
 * event loop; without an application, Post returns false and queues nothing.
 */
#include <QCoreApplication>
#include <QMetaObject>

#include "framework/xom_notify.h"

namespace vx {

namespace {
class QtDispatcher : public INotifyDispatcher {
public:
    bool Post(std::function<void()> drain) override {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return false;
        return QMetaObject::invokeMethod(app, std::move(drain), Qt::QueuedConnection);
    }
};
}  // namespace

INotifyDispatcher& QtNotifyDispatcher() {
    static QtDispatcher dispatcher;
    return dispatcher;
}

}  // namespace vx
