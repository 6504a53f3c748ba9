/*
 * Checks TaskPanel, its sections and their items: click reporting, hints, folding, and removal of
 * sections. The fixture collects the section and item index of each reported click, and Click
 * sends real mouse events so that the widgets' own handlers run. ClickItem takes the other route,
 * by index and without the mouse. Removed sections live on until deferred deletes are processed,
 * which two tests rely on and then trigger themselves.
 */
#include "platform/ui/task_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <utility>
#include <vector>

#include "testing/qt_app.h"

namespace vx {
namespace {

struct TaskPanelTest : ::testing::Test {
    void SetUp() override {
        testing::EnsureQApplication();
        panel.OnItemClick = [this](int s, int i) { clicks.emplace_back(s, i); };
        panel.resize(300, 600);
    }
    // A left click on the widget's centre, as the window system would deliver it.
    static void Click(QWidget* w) {
        // The position is local to the widget, and its global counterpart is derived from it. The
        // release carries no pressed buttons, because the left one has just gone up.
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
    TaskPanel panel;
    std::vector<std::pair<int, int>> clicks;
};

TEST_F(TaskPanelTest, ItemsReportTheirSectionAndIndexWhenClicked) {
    // A section holding a custom widget still takes index 0, so the clicks below report section 1.
    panel.AddSection("Designed")->SetContent(new QLabel("mine"));
    TaskSection* actions = panel.AddSection("Actions");
    EXPECT_EQ(actions->AddItem("Load Image", "load a picture"), 0);
    EXPECT_EQ(actions->AddItem("Save & Upload"), 1);
    panel.show();
    // The mouse click on item 1 gives {1, 1} and the ClickItem call after it gives {1, 0}, which
    // shows that both routes end in OnItemClick.
    Click(actions->Item(1));
    panel.ClickItem(1, 0);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}}));
    // The caption is literal: no mnemonic eats the ampersand.
    EXPECT_EQ(actions->Item(1)->Caption(), "Save & Upload");
    EXPECT_EQ(panel.IndexOf(actions), 1);
    EXPECT_EQ(panel.Section(2), nullptr);
    EXPECT_EQ(actions->Item(2), nullptr);
}

TEST_F(TaskPanelTest, EmptyCaptionsAndDisabledItemsCannotBeClicked) {
    TaskSection* s = panel.AddSection("Actions");
    s->AddItem("Load Image");
    s->AddItem("");
    s->AddItem("Frame");
    s->Item(2)->setEnabled(false);
    panel.show();
    EXPECT_TRUE(s->Item(1)->isHidden());  // takes no room
    EXPECT_EQ(s->Item(1)->sizeHint(), QSize(0, 0));
    Click(s->Item(2));
    // ClickItem has to apply the same conditions as the mouse: item 1 has an empty caption and
    // item 2 is disabled, so neither reports.
    panel.ClickItem(0, 1);
    panel.ClickItem(0, 2);
    panel.ClickItem(0, 7);  // beyond the items
    panel.ClickItem(3, 0);  // beyond the sections
    panel.ClickItem(-1, 0);
    EXPECT_TRUE(clicks.empty());
    // A caption given later makes the item show and answer.
    s->Item(1)->SetCaption("Resize");
    EXPECT_FALSE(s->Item(1)->isHidden());
    // Indexes count items with empty captions as well, so "Resize" reports {0, 1} and "Frame"
    // keeps index 2 throughout.
    Click(s->Item(1));
    s->Item(2)->setEnabled(true);
    Click(s->Item(2));
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}}));
}

TEST_F(TaskPanelTest, HintsShowOnlyWhileSwitchedOn) {
    TaskSection* s = panel.AddSection("Actions");
    s->AddItem("Load Image", "load a picture");
    EXPECT_EQ(s->Item(0)->Hint(), "load a picture");
    // The item keeps its hint apart from the Qt tool tip, which stays empty until the panel
    // switches hints on.
    EXPECT_TRUE(s->Item(0)->toolTip().isEmpty());
    panel.SetShowHints(true);
    EXPECT_EQ(s->Item(0)->toolTip(), "load a picture");
    s->AddItem("Save", "save it");  // items added later follow the panel
    EXPECT_EQ(s->Item(1)->toolTip(), "save it");
    panel.SetShowHints(false);
    EXPECT_TRUE(s->Item(1)->toolTip().isEmpty());
}

TEST_F(TaskPanelTest, FoldingHidesTheBodyAndTheHeaderToggles) {
    TaskSection* designed = panel.AddSection("Loading");
    auto* content = new QLabel("controls");
    designed->SetContent(content);
    TaskSection* items = panel.AddSection("Actions");
    items->AddItem("Load Image");
    items->SetNodeStyle(true);
    panel.show();
    EXPECT_TRUE(content->isVisibleTo(&panel));
    // A widget sits between the section and its content, which lets folding hide the body while
    // the header stays.
    EXPECT_EQ(content->parentWidget()->parentWidget(), designed);
    items->SetExpanded(false);
    EXPECT_FALSE(items->Item(0)->isVisibleTo(&panel));
    EXPECT_TRUE(items->NodeStyle());
    // The header is the section's first child widget; a click on it unfolds again.
    QWidget* header = items->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).front();
    Click(header);
    EXPECT_TRUE(items->Expanded());
    EXPECT_TRUE(items->Item(0)->isVisibleTo(&panel));
    // The section was folded by code, opened by the first header click and is folded again by this
    // one.
    Click(header);
    EXPECT_FALSE(items->Expanded());
    // A folded section is lower than an open one.
    const int folded = items->sizeHint().height();
    items->SetExpanded(true);
    EXPECT_LT(folded, items->sizeHint().height());
}

TEST_F(TaskPanelTest, RemovingSectionsKeepsTheOnesAhead) {
    panel.AddSection("Untitled");
    panel.AddSection("Loading");
    panel.BeginUpdate();
    // Updates nest: after two BeginUpdate calls the first EndUpdate leaves the panel updating, and
    // the second ends it.
    panel.BeginUpdate();
    panel.AddSection("Actions")->AddItem("Load Image");
    panel.AddSection("Other")->AddItem("Upload");
    panel.EndUpdate();
    EXPECT_TRUE(panel.Updating());
    panel.EndUpdate();
    EXPECT_FALSE(panel.Updating());
    panel.EndUpdate();  // unbalanced: ignored
    EXPECT_EQ(panel.SectionCount(), 4);
    // Taken before the removal, since the panel no longer gives access to the section afterwards.
    // The pointer stays usable until the deferred deletes run at the end of the test.
    TaskSection* gone = panel.Section(3);
    // The argument is the first index to go: of four sections, 0 and 1 stay while 2 and 3 are
    // removed.
    panel.RemoveSections(2);
    EXPECT_EQ(panel.SectionCount(), 2);
    EXPECT_EQ(panel.Section(1)->Caption(), "Loading");
    // A click still arriving at a removed section's item reports nothing.
    gone->Item(0)->setEnabled(true);
    Click(gone->Item(0));
    EXPECT_TRUE(clicks.empty());
    // No event loop is running here to carry out deferred deletes, so they are flushed by hand;
    // gone must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(TaskPanelTest, AHandlerMayRebuildThePanelFromItsOwnClick) {
    TaskSection* s = panel.AddSection("Actions");
    s->AddItem("Rebuild");
    panel.OnItemClick = [this](int, int) {
        // This runs while the clicked item is still handling its mouse release. Deleting the
        // section at once would destroy the object whose method is on the stack, so deletion has
        // to wait.
        panel.RemoveSections(0);
        panel.AddSection("Actions")->AddItem("Again");
    };
    panel.show();
    Click(s->Item(0));
    // The old section really goes here, and the checks that follow must find the new one intact.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(panel.SectionCount(), 1);
    EXPECT_EQ(panel.Section(0)->Item(0)->Caption(), "Again");
}

}  // namespace
}  // namespace vx
