#pragma once
// The task-panel binder: one section per action category and one entry per action, built after the
// panel's own sections, kept in step with the actions and executing an action when its entry is clicked.
#include <QAction>
#include <QPointer>
#include <functional>
#include <string>

#include "framework/xom.h"
#include "platform/ui/action_list.h"
#include "platform/ui/task_panel.h"

namespace vx {

// One entry: its caption (Name) and its action.
class TPanelItem : public TXOMObject {
public:
    VX_CLASS_INFO()
    QAction* Action() const { return action_; }
    void SetAction(QAction* action) { action_ = action; }

private:
    QPointer<QAction> action_;  // an action freed elsewhere reads as none
};

class TPanelItems : public TXOMClassOf<TPanelItem> {
public:
    VX_CLASS_INFO()
    explicit TPanelItems(TPersistent* owner = nullptr)
        : TXOMClassOf<TPanelItem>(TPanelItem::StaticClass(), "PanelItems", 0, owner) {}
};

// One category (Name) with its entries.
class TCatPanel : public TXOMObject {
public:
    VX_CLASS_INFO()
    TPanelItems* PanelItems() const { return panelItems_; }
    void AfterConstruction() override;
    void BeforeDestruction() override;

private:
    TPanelItems* panelItems_ = nullptr;
};

class TCatPanels : public TXOMClassOf<TCatPanel> {
public:
    VX_CLASS_INFO()
    explicit TCatPanels(TPersistent* owner = nullptr)
        : TXOMClassOf<TCatPanel>(TCatPanel::StaticClass(), "CatPanels", 0, owner) {}
    // The category of that name, ignoring case; nullptr when none.
    TCatPanel* Find(const std::string& name) const;
};

// The caption of an action's entry: "&&" stands for "&", every other "&" marks a mnemonic and goes.
std::string EntryCaption(const std::string& actionCaption);

class TAdvToolPanelActionHandler : public TComponent {
public:
    VX_CLASS_INFO()
    explicit TAdvToolPanelActionHandler(TComponent* owner = nullptr) : TComponent(owner) {}

    TaskPanel* ToolPanel() const { return toolPanel_; }
    // Takes over the panel's item clicks; the handler it had is kept and given back when the binder goes.
    void SetToolPanel(TaskPanel* panel);
    TActionList* ActionList() const { return actionList_; }
    void SetActionList(TActionList* list) { actionList_ = list; }
    bool ShowEmptyCategory() const { return showEmptyCategory_; }
    // When already built, the generated sections are built again.
    void SetShowEmptyCategory(bool value);
    bool SectionsExpanded() const { return sectionsExpanded_; }
    void SetSectionsExpanded(bool value) { sectionsExpanded_ = value; }
    bool NodeTyped() const { return nodeTyped_; }
    void SetNodeTyped(bool value) { nodeTyped_ = value; }

    // Builds the sections once, when both the panel and the action list are set.
    void BuildToolPanel();
    // Mirrors hint, enabled state and visibility of every action into its entry.
    void UpdateToolPanel();
    // An entry of a generated section executes its action; anything else does nothing.
    void ToolPanelItemClick(int section, int item);

    bool Built() const { return built_; }
    int FirstSection() const { return firstSection_; }
    TCatPanels* CatPanels() const { return catPanels_; }

    void AfterConstruction() override;
    void BeforeDestruction() override;

private:
    void CollectCategories();

    QPointer<TaskPanel> toolPanel_;
    QPointer<TActionList> actionList_;
    bool showEmptyCategory_ = true;
    bool sectionsExpanded_ = false;
    bool nodeTyped_ = true;
    bool built_ = false;
    int firstSection_ = 0;
    TCatPanels* catPanels_ = nullptr;
    std::function<void(int, int)> previousClick_;
};

}  // namespace vx
