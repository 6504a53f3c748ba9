/*
 * Groups the actions of a list by category and shows them as sections and items appended to a task
 * panel. A build collects the categories, sorts them, adds one section for each and then updates
 * the items from the actions. Later updates and clicks find their way by position alone: category
 * c belongs to section firstSection_ + c, and entry i to item i. The collected categories and the
 * generated sections must therefore keep the same order and count from one build to the next.
 */
#include "app/tool_panel_action_handler.h"

#include "platform/rtl/sysutils.h"
#include "platform/ui/guard.h"

namespace vx {

const TClassInfo& TPanelItem::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TPanelItem>("TPanelItem", &TXOMObject::StaticClass()).Register();
    return info;
}

const TClassInfo& TPanelItems::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TPanelItems>("TPanelItems", &TXOMClass::StaticClass()).Register();
    return info;
}

const TClassInfo& TCatPanel::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TCatPanel>("TCatPanel", &TXOMObject::StaticClass())
            .Obj<TPanelItems>(
                "PanelItems", [](const TCatPanel& c) { return c.PanelItems(); }, nullptr, true)
            .Register();
    return info;
}

const TClassInfo& TCatPanels::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TCatPanels>("TCatPanels", &TXOMClass::StaticClass()).Register();
    return info;
}

const TClassInfo& TAdvToolPanelActionHandler::StaticClass() {
    // The panel and the action list are widgets, outside the reflection; the switches are described here.
    using H = TAdvToolPanelActionHandler;
    // The defaults given here repeat the initial values of the members in the header; change both
    // together.
    static const TClassInfo& info = TClassBuilder<H>("TAdvToolPanelActionHandler", &TComponent::StaticClass())
                                        .Bool("ShowEmptyCategory", &H::ShowEmptyCategory, &H::SetShowEmptyCategory)
                                        .Default(1)
                                        .Bool("SectionsExpanded", &H::SectionsExpanded, &H::SetSectionsExpanded)
                                        .Default(0)
                                        .Bool("NodeTyped", &H::NodeTyped, &H::SetNodeTyped)
                                        .Default(1)
                                        .Register();
    return info;
}

void TCatPanel::AfterConstruction() {
    TXOMObject::AfterConstruction();
    panelItems_ = Construct<TPanelItems>(this);
}

void TCatPanel::BeforeDestruction() {
    FreeAndNil(panelItems_);
    TXOMObject::BeforeDestruction();
}

TCatPanel* TCatPanels::Find(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(GetItem(i)->Name(), name)) return GetItem(i);
    return nullptr;
}

// "Save && &Close" becomes "Save & Close", and a single "&" at the very end is dropped.
std::string EntryCaption(const std::string& actionCaption) {
    std::string out;
    out.reserve(actionCaption.size());
    for (size_t i = 0; i < actionCaption.size(); ++i) {
        if (actionCaption[i] != '&') {
            out += actionCaption[i];
        } else if (i + 1 < actionCaption.size() && actionCaption[i + 1] == '&') {
            out += '&';
            // Steps over the second "&" of the pair, which would otherwise be read as a mark of
            // its own: "&&&x" gives "&x".
            ++i;
        }
    }
    return out;
}

void TAdvToolPanelActionHandler::AfterConstruction() {
    TComponent::AfterConstruction();
    catPanels_ = Construct<TCatPanels>(this);
}

void TAdvToolPanelActionHandler::BeforeDestruction() {
    // The panel may outlive the binder: it must not call into a freed one.
    if (toolPanel_) toolPanel_->OnItemClick = previousClick_;
    FreeAndNil(catPanels_);
    TComponent::BeforeDestruction();
}

void TAdvToolPanelActionHandler::SetToolPanel(TaskPanel* panel) {
    // Setting the same panel again must not reset built_, or the next build would add a second set
    // of sections to it.
    if (toolPanel_ == panel) return;
    if (toolPanel_) toolPanel_->OnItemClick = previousClick_;
    toolPanel_ = panel;
    previousClick_ = nullptr;
    // Nothing is built here; the next BuildToolPanel or UpdateToolPanel fills the new panel.
    built_ = false;
    if (!toolPanel_) return;
    previousClick_ = toolPanel_->OnItemClick;
    // The lambda holds a bare this, so each way of letting go of the panel has to put
    // previousClick_ back first.
    toolPanel_->OnItemClick = [this](int section, int item) { Guarded([&] { ToolPanelItemClick(section, item); }); };
}

void TAdvToolPanelActionHandler::SetShowEmptyCategory(bool value) {
    showEmptyCategory_ = value;
    if (!built_) return;
    // Replace the generated sections rather than adding a second set behind them.
    if (toolPanel_) toolPanel_->RemoveSections(firstSection_);
    // BuildToolPanel returns at once while this is set.
    built_ = false;
    BuildToolPanel();
}

// Starts from an empty list so that a rebuild does not double the entries. Find ignores case, so
// actions under "File" and "file" share one category, named as the first of them spells it.
void TAdvToolPanelActionHandler::CollectCategories() {
    catPanels_->Clear();
    for (QAction* action : actionList_->Actions()) {
        const std::string category = TActionList::Category(action).toStdString();
        if (!showEmptyCategory_ && Trim(category).empty()) continue;
        TCatPanel* cat = catPanels_->Find(category);
        if (!cat) {
            cat = catPanels_->AddObject();
            cat->SetName(category);
        }
        TPanelItem* entry = cat->PanelItems()->AddObject();
        entry->SetName(EntryCaption(action->text().toStdString()));
        entry->SetAction(action);
    }
    // Sorting has to come before the sections are added, because afterwards the two are matched by
    // index.
    catPanels_->Sort({"Name"}, 0);
}

void TAdvToolPanelActionHandler::BuildToolPanel() {
    if (built_ || !toolPanel_ || !actionList_) return;
    CollectCategories();
    toolPanel_->BeginUpdate();
    try {
        // The panel's own sections come first: with two of them, category 0 becomes section 2 and
        // category 1 section 3.
        firstSection_ = toolPanel_->SectionCount();
        for (int c = 0; c < catPanels_->Count(); ++c) {
            const TCatPanel* cat = catPanels_->GetItem(c);
            TaskSection* section = toolPanel_->AddSection(QString::fromStdString(cat->Name()));
            section->SetNodeStyle(nodeTyped_);
            for (int i = 0; i < cat->PanelItems()->Count(); ++i) {
                const TPanelItem* entry = cat->PanelItems()->GetItem(i);
                const QAction* action = entry->Action();
                // An entry whose action is gone still gets an item, without an icon, so that item
                // and entry indexes stay equal.
                section->AddItem(QString::fromStdString(entry->Name()), TActionList::Hint(action),
                                 action ? action->icon() : QIcon());
            }
            section->SetAutoSize(true);
            section->SetExpanded(sectionsExpanded_);
        }
        toolPanel_->SetShowHints(true);
    } catch (...) {
        toolPanel_->EndUpdate();
        throw;
    }
    toolPanel_->EndUpdate();
    // Must be set before the update: UpdateToolPanel calls back here while it is false, and the
    // two would recurse without end.
    built_ = true;
    UpdateToolPanel();
}

void TAdvToolPanelActionHandler::UpdateToolPanel() {
    if (!toolPanel_ || !actionList_) return;
    if (!built_) {
        BuildToolPanel();  // updates when done
        return;
    }
    for (int c = 0; c < catPanels_->Count(); ++c) {
        const TCatPanel* cat = catPanels_->GetItem(c);
        TaskSection* section = toolPanel_->Section(firstSection_ + c);
        if (!section) continue;
        for (int i = 0; i < cat->PanelItems()->Count(); ++i) {
            const TPanelItem* entry = cat->PanelItems()->GetItem(i);
            QAction* action = entry->Action();
            TaskItem* item = section->Item(i);
            if (!action || !item) continue;
            item->SetHint(TActionList::Hint(action));
            item->setEnabled(action->isEnabled());
            // The item of a hidden action stays in place with an empty caption, since removing it
            // would shift the indexes of those after it. The caption comes back from the entry's
            // name once the action is visible again.
            if (!action->isVisible())
                item->SetCaption(QString());
            else if (item->Caption().isEmpty())
                item->SetCaption(QString::fromStdString(entry->Name()));
        }
    }
}

// Undoes the offset of the build: with firstSection_ at 2, a click in section 3 goes to category
// 1. Out-of-range positions are ignored.
void TAdvToolPanelActionHandler::ToolPanelItemClick(int section, int item) {
    if (!built_) BuildToolPanel();
    const int c = section - firstSection_;
    if (c < 0 || c >= catPanels_->Count()) return;  // a designed section, or none
    const TPanelItems* entries = catPanels_->GetItem(c)->PanelItems();
    if (item < 0 || item >= entries->Count()) return;
    if (QAction* action = entries->GetItem(item)->Action()) action->trigger();
}

}  // namespace vx
