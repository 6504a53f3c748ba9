#pragma once
// A task panel: a vertical column of collapsible sections. A section either holds a designed widget (the
// main window's own controls) or a list of items, each a literal caption with a hint, an icon and an
// enabled state; clicking an item reports (section, item) through the panel's OnItemClick. An item with an
// empty caption takes no room and cannot be clicked.
#include <QIcon>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QVBoxLayout;

namespace vx {

class TaskPanel;
class TaskSectionHeader;

// One entry of an item section. The caption is shown as it stands: "&" is not a mnemonic here.
class TaskItem : public QWidget {
public:
    explicit TaskItem(QWidget* parent);

    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }
    void SetHint(const QString& hint);
    QString Hint() const { return hint_; }
    void SetShowHint(bool show);
    void SetIcon(const QIcon& icon);
    QIcon Icon() const { return icon_; }
    // Whether a click or a key would report it: enabled and with a caption.
    bool Clickable() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TaskSection;
    void Refresh();
    QString caption_;
    QString hint_;
    bool showHint_ = false;
    QIcon icon_;
    std::function<void()> onClick_;
    bool hover_ = false;
};

class TaskSection : public QWidget {
public:
    TaskSection(TaskPanel* panel, const QString& caption);

    void SetCaption(const QString& caption);
    QString Caption() const;
    // Node style draws the header as a tree node with an arrow; otherwise a plain caption bar.
    void SetNodeStyle(bool node);
    bool NodeStyle() const { return node_; }
    void SetExpanded(bool expanded);
    bool Expanded() const { return expanded_; }
    // Sized to its content: the section is as high as its header and visible items (or designed widget).
    void SetAutoSize(bool autoSize);
    bool AutoSize() const { return autoSize_; }

    // A designed section: the widget becomes the section's content (owned by the section).
    void SetContent(QWidget* content);
    QWidget* Content() const { return content_; }

    // Item sections.
    int AddItem(const QString& caption, const QString& hint = {}, const QIcon& icon = {});
    int ItemCount() const { return static_cast<int>(items_.size()); }
    TaskItem* Item(int index) const;  // nullptr out of range

private:
    friend class TaskPanel;
    void ItemClicked(const TaskItem* item);
    void UpdateBody();

    TaskPanel* panel_;
    TaskSectionHeader* header_;
    QWidget* body_;
    QVBoxLayout* bodyLayout_;
    QWidget* content_ = nullptr;
    std::vector<TaskItem*> items_;
    bool node_ = false;
    bool expanded_ = true;
    bool autoSize_ = true;
};

class TaskPanel : public QScrollArea {
public:
    explicit TaskPanel(QWidget* parent = nullptr);

    int SectionCount() const { return static_cast<int>(sections_.size()); }
    TaskSection* Section(int index) const;  // nullptr out of range
    int IndexOf(const TaskSection* section) const;
    TaskSection* AddSection(const QString& caption);
    // Removes the sections from index on; they are freed once control returns to the event loop.
    void RemoveSections(int from);

    // Changes inside an update bracket are laid out once, at the outer EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return updating_ > 0; }

    // Whether items show their hints as tool tips.
    void SetShowHints(bool show);
    bool ShowHints() const { return showHints_; }

    // (section index, item index); replaced, not chained, by whoever installs a handler.
    std::function<void(int section, int item)> OnItemClick;

    // Reports a click on the item as a user's click would (when it is clickable).
    void ClickItem(int section, int item);

private:
    friend class TaskSection;
    void Relayout();

    QWidget* column_;
    QVBoxLayout* columnLayout_;
    std::vector<TaskSection*> sections_;
    int updating_ = 0;
    bool showHints_ = false;
};

}  // namespace vx
