#pragma once
// The recent-files menu: the last AantalItems loaded files, kept in the settings store's root values
// "Loaded0", "Loaded1", ..., shown as numbered entries of a host menu (normal style: our own entries are
// appended after the host's items) or as actions inserted into a host action menu (action style).
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <string>
#include <vector>

#include "platform/persist/method.h"
#include "platform/persist/object.h"

namespace vx {

using TPreLoadedClickHandler = TEvent<void(const std::string&)>;

enum TMenuStyle : uint8_t { msNormalMenu, msActionMenu };
const TEnumType& MenuStyleType();

class TPreLoadedMenu : public TComponent {
public:
    VX_CLASS_INFO()
    explicit TPreLoadedMenu(TComponent* owner = nullptr);
    ~TPreLoadedMenu() override;
    void BeforeDestruction() override;

    QMenu* ENumMenu() const { return enumMenu_; }
    void SetENumMenu(QMenu* menu);
    QMenu* ENumActionClient() const { return enumActionClient_; }
    void SetENumActionClient(QMenu* menu);
    TPreLoadedClickHandler ClickHandler() const { return clickHandler_; }
    void SetClickHandler(TPreLoadedClickHandler handler) { clickHandler_ = handler; }
    int AantalItems() const { return static_cast<int>(files_.size()); }
    void SetAantalItems(int count);
    TMenuStyle MenuStyle() const { return menuStyle_; }
    void SetMenuStyle(TMenuStyle style) { menuStyle_ = style; }

    // Entries whose host menu is gone are left out.
    std::vector<QAction*> Entries() const;
    const std::vector<QAction*>& Actions() const { return actions_; }
    const std::vector<std::string>& Files() const { return files_; }
    const std::string& LastClicked() const { return lastClicked_; }

    // The owner calls this once its properties are set: reads the list, builds the entries, refreshes.
    virtual void Loaded();
    virtual void LoadRecentFiles();
    virtual void SaveRecentFiles();
    // Makes the file the most recent one (nothing when it is already); a copy further down stays.
    virtual void AddFile(const std::string& fileName);
    virtual void Refresh();
    // What clicking an entry or action with this caption does.
    virtual void Click(const QString& caption);

    // Told when the menu goes, so that holders of a reference can drop it.
    void AddFreeNotification(std::function<void()>* handler);
    void RemoveFreeNotification(std::function<void()>* handler);

private:
    void RebuildEntries();
    void ClearEntries();
    QAction* MakeAction(int index);
    static std::string Caption(int index, const std::string& fileName);

    QPointer<QMenu> enumMenu_;
    QPointer<QMenu> enumActionClient_;
    TPreLoadedClickHandler clickHandler_;
    std::vector<QPointer<QAction>> entries_;  // the host menu may go first
    std::string lastClicked_;
    TMenuStyle menuStyle_ = msNormalMenu;
    std::vector<QAction*> actions_;
    std::vector<std::string> files_;
    std::vector<std::function<void()>*> freeNotifications_;
};

}  // namespace vx
