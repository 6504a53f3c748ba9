/*
 * Keeps the recent file names in files_ and mirrors them into a host menu. files_ and actions_
 * have the same length and share their index with entries_, so slot 0 is the newest file in all
 * three. Loaded reads the names, RebuildEntries gives the host the right number of hidden entries,
 * and Refresh writes captions and shows the slots that hold a name. AddFile shifts the names and
 * refreshes. A click comes back as caption text, from which Click recovers the file name for the
 * handler.
 */
#include "framework/ui/preloaded_menu.h"

#include <algorithm>

#include "framework/settings_store.h"
#include "platform/persist/class_builder.h"
#include "platform/rtl/sysutils.h"

namespace vx {

const TEnumType& MenuStyleType() {
    static const TEnumType t{"TMenuStyle", {"msNormalMenu", "msActionMenu"}};
    return t;
}

const TClassInfo& TPreLoadedMenu::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TPreLoadedMenu>("TPreLoadedMenu", &TComponent::StaticClass())
            .Method("ClickHandler", &TPreLoadedMenu::ClickHandler, &TPreLoadedMenu::SetClickHandler)
            .Int("AantalItems", &TPreLoadedMenu::AantalItems, &TPreLoadedMenu::SetAantalItems)
            .Default(5)
            .Enum<TMenuStyle>("MenuStyle", MenuStyleType(), &TPreLoadedMenu::MenuStyle, &TPreLoadedMenu::SetMenuStyle)
            .Default(msNormalMenu)
            .Register();
    return info;
}

TPreLoadedMenu::TPreLoadedMenu(TComponent* owner) : TComponent(owner), files_(5) {
    for (int i = 0; i < 5; ++i) actions_.push_back(MakeAction(i));
}

// Entries go first: the click handlers of our own entries capture this, and ClearEntries tells
// them from the shared actions by looking them up in actions_, which must still be filled.
TPreLoadedMenu::~TPreLoadedMenu() {
    ClearEntries();
    for (QAction* a : actions_) delete a;
}

void TPreLoadedMenu::BeforeDestruction() {
    SaveRecentFiles();
    // Iterates over a copy, because a handler may call RemoveFreeNotification and change the list
    // under the loop.
    for (std::function<void()>* handler : std::vector(freeNotifications_)) (*handler)();
    freeNotifications_.clear();
    TComponent::BeforeDestruction();
}

// Handlers are known by address, as std::function cannot be compared; adding one twice still calls
// it once. The caller owns the function and must remove it before it dies.
void TPreLoadedMenu::AddFreeNotification(std::function<void()>* handler) {
    if (std::find(freeNotifications_.begin(), freeNotifications_.end(), handler) == freeNotifications_.end())
        freeNotifications_.push_back(handler);
}

void TPreLoadedMenu::RemoveFreeNotification(std::function<void()>* handler) {
    std::erase(freeNotifications_, handler);
}

// Index 0 with "a.mdl" gives "&1 a.mdl". Click relies on the first space standing right before the
// name.
std::string TPreLoadedMenu::Caption(int index, const std::string& fileName) {
    return "&" + IntToStr(index + 1) + " " + fileName;
}

QAction* TPreLoadedMenu::MakeAction(int index) {
    auto* action = new QAction(QString::fromStdString(Caption(index, "")));
    QObject::connect(action, &QAction::triggered, [this, action] { Click(action->text()); });
    return action;
}

std::vector<QAction*> TPreLoadedMenu::Entries() const {
    std::vector<QAction*> live;
    for (QAction* e : entries_)
        if (e) live.push_back(e);
    return live;
}

void TPreLoadedMenu::SetENumMenu(QMenu* menu) {
    ClearEntries();
    enumMenu_ = menu;
    menuStyle_ = msNormalMenu;
    RebuildEntries();
}

// ClearEntries has to run before the assignment, since it takes the actions out of the menu that
// enumActionClient_ still names. New entries stay hidden until Refresh.
void TPreLoadedMenu::SetENumActionClient(QMenu* menu) {
    ClearEntries();
    enumActionClient_ = menu;
    menuStyle_ = msActionMenu;
    RebuildEntries();
}

// A negative count becomes 0. Shrinking drops the oldest names, growing adds empty slots.
void TPreLoadedMenu::SetAantalItems(int count) {
    count = std::max(count, 0);
    files_.resize(static_cast<size_t>(count));
    while (static_cast<int>(actions_.size()) > count) {
        // Must precede the delete, which would turn the entry's QPointer null so that it no longer
        // matched.
        std::erase(entries_, QPointer<QAction>(actions_.back()));
        delete actions_.back();
        actions_.pop_back();
    }
    while (static_cast<int>(actions_.size()) < count) actions_.push_back(MakeAction(static_cast<int>(actions_.size())));
    RebuildEntries();
}

void TPreLoadedMenu::ClearEntries() {
    // Normal-style entries are ours; in action style the entries are the actions, which stay.
    for (QAction* e : entries_) {
        if (!e) continue;
        if (std::find(actions_.begin(), actions_.end(), e) != actions_.end()) {
            if (enumActionClient_) enumActionClient_->removeAction(e);
        } else {
            delete e;
        }
    }
    entries_.clear();
}

// Only adds or removes at the end, so existing entries keep their slots; without a live host menu
// it does nothing.
void TPreLoadedMenu::RebuildEntries() {
    const size_t count = files_.size();
    if (menuStyle_ == msNormalMenu && enumMenu_) {
        while (entries_.size() > count) {
            delete entries_.back();
            entries_.pop_back();
        }
        while (entries_.size() < count) {
            // The host menu is the parent and deletes the item with itself; the QPointer in
            // entries_ then reads null.
            auto* item = new QAction(QString(), enumMenu_);
            item->setVisible(false);
            QObject::connect(item, &QAction::triggered, [this, item] { Click(item->text()); });
            enumMenu_->addAction(item);
            entries_.push_back(item);  // kept in display order, so "&1" is the first one shown
        }
    } else if (menuStyle_ == msActionMenu && enumActionClient_) {
        while (entries_.size() > count) {
            enumActionClient_->removeAction(entries_.back());
            entries_.pop_back();
        }
        while (entries_.size() < count) {
            // The number of entries so far is the next slot, which pairs entry n with action n.
            QAction* action = actions_[entries_.size()];
            action->setVisible(false);
            enumActionClient_->addAction(action);
            entries_.push_back(action);
        }
    }
}

void TPreLoadedMenu::Loaded() {
    LoadRecentFiles();
    RebuildEntries();
    Refresh();
}

void TPreLoadedMenu::LoadRecentFiles() {
    for (size_t i = 0; i < files_.size(); ++i) {
        files_[i] = ReadRegistryString("", "Loaded" + IntToStr(static_cast<int64_t>(i)), "");
        actions_[i]->setText(QString::fromStdString(Caption(static_cast<int>(i), files_[i])));
    }
}

void TPreLoadedMenu::SaveRecentFiles() {
    for (size_t i = 0; i < files_.size(); ++i)
        WriteRegistryValue("", "Loaded" + IntToStr(static_cast<int64_t>(i)), Variant(files_[i]));
}

// Entries whose host is gone are skipped, and empty slots are hidden.
void TPreLoadedMenu::Refresh() {
    for (size_t i = 0; i < entries_.size() && i < files_.size(); ++i) {
        QAction* entry = entries_[i];
        if (!entry) continue;
        if (menuStyle_ == msNormalMenu)
            entry->setText(QString::fromStdString(Caption(static_cast<int>(i), files_[i])));
        else
            actions_[i]->setText(QString::fromStdString(Caption(static_cast<int>(i), files_[i])));
        entry->setVisible(!files_[i].empty());
    }
}

void TPreLoadedMenu::AddFile(const std::string& fileName) {
    if (files_.empty() || files_[0] == fileName) return;
    // Runs from the end so that no name is overwritten before it has moved. Adding b to {a, b, c}
    // gives {b, a, b}; c drops out.
    for (size_t i = files_.size() - 1; i > 0; --i) files_[i] = files_[i - 1];
    files_[0] = fileName;
    for (size_t i = 0; i < files_.size(); ++i)
        actions_[i]->setText(QString::fromStdString(Caption(static_cast<int>(i), files_[i])));
    Refresh();
}

// "&1 my file.mdl" is cut at the first space only, giving "my file.mdl". A caption without a space
// calls the handler with an empty name.
void TPreLoadedMenu::Click(const QString& caption) {
    const std::string text = caption.toStdString();
    const size_t space = text.find(' ');
    lastClicked_ = space == std::string::npos ? std::string() : text.substr(space + 1);
    if (clickHandler_) clickHandler_(lastClicked_);
}

}  // namespace vx
