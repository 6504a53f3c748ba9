/*
 * Checks that Guarded, GuardedSlot and TGuardedApplication turn exceptions into one report and a
 * normal return. A global environment owns the application object, which the event and dialog
 * tests depend on. GuardTest swaps in a reporter that collects messages, while the GuardBox tests
 * install a null reporter to get the real message box. Those box tests need a timer, because the
 * guarded call does not return until the box is closed.
 */
#include "platform/ui/guard.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <memory>
#include <vector>

#include "platform/rtl/exception.h"

namespace vx {
namespace {

// One application object for the whole test program, created before the first test.
class AppEnvironment : public ::testing::Environment {
public:
    // QApplication keeps references to argc and argv for its whole life, so these are static
    // rather than locals of SetUp. The application name set here is the title the box test
    // expects.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_platform_ui";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<TGuardedApplication>(argc, argv);
        QApplication::setApplicationName("Vendrix");
    }
    // Destroys the application while the test program is still running, rather than during static
    // destruction.
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<TGuardedApplication> app_;
};
// Registration happens during static initialization, ahead of the test run, and GoogleTest takes
// ownership of the environment and deletes it. The constant exists so that the call can stand at
// namespace scope.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Captures what the guard would show, restoring the box afterwards.
class GuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda holds this, so TearDown must put the previous reporter back before the
        // fixture is destroyed.
        previous_ = SetErrorReporter([this](const std::string& m) { shown_.push_back(m); });
    }
    void TearDown() override { SetErrorReporter(previous_); }

    std::vector<std::string> shown_;
    TErrorReporter previous_;
};

TEST_F(GuardTest, ShowsTheMessageOnceWithItsFullStop) {
    struct Case {
        std::function<void()> work;
        std::vector<std::string> shown;
        bool finished;
    };
    // In these cases a message ending in a letter or digit gains a full stop, so "Größe 12"
    // becomes "Größe 12." with its UTF-8 intact. One ending in a quote, question mark or full stop
    // stays as it is, and an empty message is still reported once. A thrown value that is no
    // std::exception has no text, so a general sentence replaces it.
    const Case cases[] = {
        {[] {}, {}, true},
        {[] { throw Exception("Cannot open the file"); }, {"Cannot open the file."}, false},
        {[] { throw EConvertError("'x' is not a valid integer value"); }, {"'x' is not a valid integer value."}, false},
        {[] { throw EFOpenError("Cannot open file \"a.jpg\""); }, {"Cannot open file \"a.jpg\""}, false},
        {[] { throw Exception("Done."); }, {"Done."}, false},
        {[] { throw Exception("Really?"); }, {"Really?"}, false},
        {[] { throw Exception("Größe 12"); }, {"Größe 12."}, false},
        {[] { throw Exception(""); }, {""}, false},
        {[] { throw std::runtime_error("plain error"); }, {"plain error."}, false},
        {[] { throw 42; }, {"An unexpected error occurred."}, false},
        {[] { throw EAbort("cancelled"); }, {}, false},  // a cancel is silent
    };
    for (const Case& c : cases) {
        // The reporter appends, so without this a case would also see the messages of those before
        // it.
        shown_.clear();
        EXPECT_EQ(Guarded(c.work), c.finished);
        EXPECT_EQ(shown_, c.shown);
    }
}

TEST_F(GuardTest, SlotsRunThroughTheGuard) {
    QObject sender;
    QObject::connect(&sender, &QObject::objectNameChanged,
                     GuardedSlot([](const QString& name) { throw Exception(name.toStdString()); }));
    sender.setObjectName("boom");  // the signal returns normally
    EXPECT_EQ(shown_, std::vector<std::string>({"boom."}));
}

// An event handler that raises, as a widget's handler might.
class Thrower : public QObject {
public:
    // Uses two event types to separate a failure from a silent cancel; other events go on to
    // QObject.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw Exception("handler failed");
        if (e->type() == QEvent::User + 1) throw EAbort("");
        return QObject::event(e);
    }
};

TEST_F(GuardTest, EventHandlersAreCaughtByTheApplication) {
    Thrower target;
    QEvent failing(QEvent::User);
    // Qt delivers through the application's notify, where the exception has to stop, and false
    // tells the sender that the event was not handled.
    EXPECT_FALSE(QCoreApplication::sendEvent(&target, &failing));
    QEvent cancel(static_cast<QEvent::Type>(QEvent::User + 1));
    QCoreApplication::sendEvent(&target, &cancel);
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    // One entry comes from the sent event and one from the posted event; the EAbort in between
    // adds none.
    EXPECT_EQ(shown_, std::vector<std::string>({"handler failed.", "handler failed."}));
}

// The reporter runs while an exception is already being handled, so its own exception must be
// swallowed too. TearDown still restores the reporter saved in SetUp, not this one.
TEST_F(GuardTest, AFailingReporterDoesNotEscape) {
    SetErrorReporter([](const std::string&) { throw std::runtime_error("reporter broke"); });
    EXPECT_FALSE(Guarded([] { throw Exception("x"); }));
}

TEST(GuardBox, TheDefaultReporterShowsAnErrorBox) {
    SetErrorReporter(nullptr);
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool nestedFinished = false, nestedSameBox = false;
    // Close the box from inside its own event loop once it is up.
    auto* poll = new QTimer;
    // The timer fires inside the box's own event loop, while the outer Guarded call below is still
    // waiting. The lambda writes to locals by reference, so the timer must be deleted before they
    // go out of scope.
    QObject::connect(poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = static_cast<int>(box->buttons().size());
            // A second failure while the box is up opens no second box.
            nestedFinished = !Guarded([] { throw Exception("again"); });
            // A second box would have become the active modal widget, so finding the first one
            // still there shows that none was opened.
            nestedSameBox = QApplication::activeModalWidget() == box;
            box->accept();
        }
    });
    poll->start(10);
    EXPECT_FALSE(Guarded([] { throw Exception("Cannot save the picture"); }));
    delete poll;
    EXPECT_EQ(title.toStdString(), "Vendrix");
    EXPECT_EQ(text.toStdString(), "Cannot save the picture.");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, 1);
    EXPECT_TRUE(nestedFinished);
    EXPECT_TRUE(nestedSameBox);
}

TEST(GuardBox, ShowsMarkupInTheMessageAsPlainText) {
    SetErrorReporter(nullptr);
    QString text;
    // Starts at a value the test does not expect, so the final check passes only if the timer
    // really read the box.
    Qt::TextFormat format = Qt::RichText;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            format = box->textFormat();
            box->accept();
        }
    });
    poll->start(10);
    EXPECT_FALSE(Guarded([] { throw EFOpenError("Cannot open file \"<b>a&b</b>.jpg\""); }));
    delete poll;
    EXPECT_EQ(text.toStdString(), "Cannot open file \"<b>a&b</b>.jpg\"");
    EXPECT_EQ(format, Qt::PlainText);
}

}  // namespace
}  // namespace vx
