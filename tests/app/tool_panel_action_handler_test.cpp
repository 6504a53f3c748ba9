/*
 * Tests the binder that turns an action list into sections and entries of a task panel. Actions
 * are grouped by category into sections placed behind the designed ones, and a click on a
 * generated entry triggers its action. Building happens once, on request or at the first update or
 * click; after that, updates copy caption, hint and enabled state from the actions into the
 * existing entries. The fixture records triggered actions by name and counts clicks that reach the
 * panel's earlier handler.
 */
#include "app/tool_panel_action_handler.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <memory>
#include <string>
#include <vector>

#include "testing/qt_app.h"

namespace vx {
namespace {

TEST(EntryCaption, KeepsDoubledAmpersandsAndDropsMnemonics) {
    struct Case {
        const char* action;
        const char* entry;
    };
    // Pairs are read from the left: in "a&&&b" the first two give one ampersand and the third is a
    // mnemonic mark, which is dropped. A single mark at the end goes as well, although no letter
    // follows it.
    const Case cases[] = {{"Save && &Upload", "Save & Upload"},
                          {"&Upload to FTP", "Upload to FTP"},
                          {"Load Image", "Load Image"},
                          {"a&&&b", "a&b"},
                          {"&&", "&"},
                          {"&", ""},
                          {"end&", "end"},
                          {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(EntryCaption(c.action), c.entry) << c.action;
}

// Widgets need the application before the fixture's members are made.
struct WithApplication {
    WithApplication() { testing::EnsureQApplication(); }
};

// The main window's situation: designed sections first, then the binder's.
struct BinderTest : ::testing::Test, WithApplication {
    void SetUp() override {
        // The two designed sections take indexes 0 and 1, so generated ones start at 2. The second
        // has an entry of its own, to show that clicks on it run no action.
        panel.AddSection("Untitled")->SetContent(new QLabel("designed"));
        panel.AddSection("Loading")->AddItem("designed entry");
        // Set before the binder gets the panel, so that there is a handler for it to replace and
        // later give back.
        panel.OnItemClick = [this](int, int) { ++previousClicks; };
        list.SetIdleUpdates(false);
        load = Add("actLoad", "&Load Image", "Actions");
        resize = Add("actResize", "Resize Image", "actions");
        upload = Add("actUpload", "Save && &Upload", "Actions");
        other = Add("actOther", "Other", "Beta");
        loose = Add("actLoose", "Loose", " ");
        // Hidden before building, which is why the expected captions have an empty text at index
        // 1.
        resize->setVisible(false);
        TActionList::SetHint(load, "load a picture");
        binder.reset(Construct<TAdvToolPanelActionHandler>(nullptr));
        binder->SetToolPanel(&panel);
        binder->SetActionList(&list);
    }
    // release() leaves the pointer empty. One test calls TearDown itself, and the framework's
    // later call then passes null instead of the freed binder. The binder goes here, before the
    // panel and list it works on are destroyed as members.
    void TearDown() override {
        TAdvToolPanelActionHandler* b = binder.release();
        FreeObject(b);
    }
    QAction* Add(const char* name, const char* caption, const char* category) {
        QAction* a = list.Add(name, caption, category);
        // The lambda keeps the bare pointer name, which is sound because the callers pass string
        // literals.
        QObject::connect(a, &QAction::triggered, [this, name] { executed.push_back(name); });
        return a;
    }
    std::vector<QString> Captions(int section) const {
        std::vector<QString> out;
        for (int i = 0; i < panel.Section(section)->ItemCount(); ++i)
            out.push_back(panel.Section(section)->Item(i)->Caption());
        return out;
    }

    TaskPanel panel;
    TActionList list;
    QAction *load, *resize, *upload, *other, *loose;
    struct NoDelete {
        void operator()(TAdvToolPanelActionHandler*) const {}
    };
    std::unique_ptr<TAdvToolPanelActionHandler, NoDelete> binder;
    std::vector<std::string> executed;
    int previousClicks = 0;
};

TEST_F(BinderTest, BuildsSortedSectionsAfterTheDesignedOnes) {
    EXPECT_TRUE(binder->ShowEmptyCategory());
    EXPECT_FALSE(binder->SectionsExpanded());
    EXPECT_TRUE(binder->NodeTyped());
    binder->BuildToolPanel();
    ASSERT_TRUE(binder->Built());
    EXPECT_EQ(binder->FirstSection(), 2);
    // A blank category sorts first; "Actions" and "actions" share the first one met.
    ASSERT_EQ(panel.SectionCount(), 5);
    EXPECT_EQ(panel.Section(0)->Caption(), "Untitled");
    EXPECT_EQ(panel.Section(2)->Caption(), " ");
    EXPECT_EQ(panel.Section(3)->Caption(), "Actions");
    EXPECT_EQ(panel.Section(4)->Caption(), "Beta");
    // A hidden action keeps its place with an empty caption. Entry indexes thus stay equal to
    // positions in the category, which the click handling relies on.
    EXPECT_EQ(Captions(3), (std::vector<QString>{"Load Image", "", "Save & Upload"}));
    EXPECT_EQ(Captions(4), (std::vector<QString>{"Other"}));
    const TaskSection* actions = panel.Section(3);
    EXPECT_TRUE(actions->NodeStyle());
    EXPECT_FALSE(actions->Expanded());
    EXPECT_TRUE(actions->AutoSize());
    EXPECT_TRUE(panel.ShowHints());
    EXPECT_EQ(actions->Item(0)->Hint(), "load a picture");
    // The category list is the object model's: one TCatPanel per section, in section order.
    ASSERT_EQ(binder->CatPanels()->Count(), 3);
    // Category 1 belongs to panel section 3, as FirstSection is 2. The caption stored here is the
    // cleaned one, while the action keeps its raw text.
    EXPECT_EQ(binder->CatPanels()->GetItem(1)->PanelItems()->GetItem(2)->Name(), "Save & Upload");
    EXPECT_EQ(binder->CatPanels()->GetItem(1)->PanelItems()->GetItem(2)->Action(), upload);
    // Once per life.
    binder->BuildToolPanel();
    EXPECT_EQ(panel.SectionCount(), 5);
}

TEST_F(BinderTest, SwitchesShapeTheSections) {
    binder->SetSectionsExpanded(true);
    binder->SetNodeTyped(false);
    binder->SetShowEmptyCategory(false);  // not built yet: nothing is built now
    EXPECT_EQ(panel.SectionCount(), 2);
    binder->BuildToolPanel();
    // Two designed sections plus "Actions" and "Beta"; the blank category is left out.
    ASSERT_EQ(panel.SectionCount(), 4);
    EXPECT_EQ(panel.Section(2)->Caption(), "Actions");
    EXPECT_TRUE(panel.Section(2)->Expanded());
    EXPECT_FALSE(panel.Section(2)->NodeStyle());
    // Changed after building: the generated sections are replaced, not doubled.
    binder->SetShowEmptyCategory(true);
    EXPECT_EQ(panel.SectionCount(), 5);
    EXPECT_EQ(panel.Section(2)->Caption(), " ");
    binder->SetShowEmptyCategory(false);
    EXPECT_EQ(panel.SectionCount(), 4);
    // The designed section is still in place, so rebuilding removed only what the binder had made.
    EXPECT_EQ(panel.Section(1)->Caption(), "Loading");
    EXPECT_EQ(Captions(2), (std::vector<QString>{"Load Image", "", "Save & Upload"}));
}

TEST_F(BinderTest, UpdateMirrorsTheActions) {
    binder->UpdateToolPanel();  // builds first
    ASSERT_TRUE(binder->Built());
    // This pointer is used again after two more updates, so an update has to change entries in
    // place and not recreate them.
    TaskItem* uploadItem = panel.Section(3)->Item(2);
    upload->setVisible(false);
    load->setEnabled(false);
    TActionList::SetHint(other, "other things");
    binder->UpdateToolPanel();
    EXPECT_EQ(Captions(3), (std::vector<QString>{"Load Image", "", ""}));
    EXPECT_FALSE(panel.Section(3)->Item(0)->isEnabled());
    EXPECT_EQ(panel.Section(4)->Item(0)->Hint(), "other things");
    // Visible again: the entry caption comes back, not the action's raw text.
    upload->setVisible(true);
    resize->setVisible(true);
    load->setEnabled(true);
    binder->UpdateToolPanel();
    EXPECT_EQ(uploadItem->Caption(), "Save & Upload");
    // "Resize Image" was hidden when the panel was built, yet it gets its full caption the first
    // time it is shown.
    EXPECT_EQ(Captions(3), (std::vector<QString>{"Load Image", "Resize Image", "Save & Upload"}));
    EXPECT_TRUE(panel.Section(3)->Item(0)->isEnabled());
}

TEST_F(BinderTest, OnlyGeneratedEntriesExecute) {
    // A click before building builds first.
    binder->ToolPanelItemClick(3, 0);
    EXPECT_TRUE(binder->Built());
    // These clicks go through the panel and not straight to the binder, which shows that the
    // binder's handler is installed.
    panel.ClickItem(3, 2);
    panel.ClickItem(4, 0);
    panel.ClickItem(1, 0);  // a designed section's entry
    binder->ToolPanelItemClick(1, 0);
    binder->ToolPanelItemClick(0, 0);
    binder->ToolPanelItemClick(3, 3);  // beyond the entries
    binder->ToolPanelItemClick(3, -1);
    binder->ToolPanelItemClick(9, 0);
    // Just three clicks named a generated entry: (3,0), (3,2) and (4,0). Designed sections,
    // indexes out of range and the missing section 9 add nothing.
    EXPECT_EQ(executed, (std::vector<std::string>{"actLoad", "actUpload", "actOther"}));
    // The panel's earlier handler is replaced, not chained.
    EXPECT_EQ(previousClicks, 0);
    // An action freed since building leaves its entry without one.
    delete other;
    binder->ToolPanelItemClick(4, 0);
    binder->UpdateToolPanel();
    // Both the click and the update must notice that the action is gone and not follow a stale
    // pointer.
    EXPECT_EQ(executed.size(), 3u);
}

TEST_F(BinderTest, FreeingTheBinderGivesThePanelItsHandlerBack) {
    binder->BuildToolPanel();
    // The binder is freed while the panel lives on. A handler left behind would call into freed
    // memory; the click has to reach the one from SetUp instead.
    TearDown();
    panel.ClickItem(3, 0);
    EXPECT_EQ(previousClicks, 1);
    EXPECT_TRUE(executed.empty());
}

}  // namespace
}  // namespace vx
