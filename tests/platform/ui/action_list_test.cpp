#include "platform/ui/action_list.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <string>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/ui/guard.h"
#include "testing/qt_app.h"

namespace vx {
namespace {

struct ActionListTest : ::testing::Test {
    void SetUp() override {
        testing::EnsureQApplication();
        previous = SetErrorReporter([this](const std::string& m) { shown.push_back(m); });
    }
    void TearDown() override { SetErrorReporter(previous); }
    TErrorReporter previous;
    std::vector<std::string> shown;
};

TEST_F(ActionListTest, KeepsOrderCategoriesAndHints) {
    TActionList list;
    QAction* load = list.Add("actLoad", "Load Image", "Actions");
    QAction* upload = list.Add("actUploadToFTP", "&Upload to FTP");
    auto* outside = new QAction("Resize Image");
    list.Add(outside, "actions");
    list.Add(outside, "Other");  // already listed: nothing changes
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Action(0), load);
    EXPECT_EQ(list.Action(2), outside);
    EXPECT_EQ(list.Action(3), nullptr);
    EXPECT_EQ(list.Find("actUploadToFTP"), upload);
    EXPECT_EQ(list.Find("nothing"), nullptr);
    EXPECT_EQ(TActionList::Category(load), "Actions");
    EXPECT_EQ(TActionList::Category(upload), "");
    EXPECT_EQ(TActionList::Category(outside), "actions");
    EXPECT_EQ(outside->parent(), &list);
    // No hint until one is set, although Qt derives a tool tip from the text.
    EXPECT_EQ(TActionList::Hint(load), "");
    TActionList::SetHint(load, "load a picture");
    EXPECT_EQ(TActionList::Hint(load), "load a picture");
    EXPECT_EQ(load->toolTip(), "load a picture");
    // An action freed elsewhere leaves the list.
    delete upload;
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Action(1), outside);
}

TEST_F(ActionListTest, UpdateRunsWhenIdleAndThroughTheGuard) {
    TActionList list;
    list.SetIdleInterval(1);
    int runs = 0;
    list.OnUpdate = [&] { ++runs; };
    QElapsedTimer clock;
    clock.start();
    while (runs < 2 && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_GE(runs, 2);

    list.SetIdleUpdates(false);
    runs = 0;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
    EXPECT_EQ(runs, 0);
    // A failing handler is reported, not thrown into the event loop; a nested call is skipped.
    list.OnUpdate = [&] {
        ++runs;
        list.Update();
        throw Exception("update failed");
    };
    EXPECT_NO_THROW(list.Update());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(shown, std::vector<std::string>{"update failed."});
    list.Update();  // the guard let go of the run
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace vx
