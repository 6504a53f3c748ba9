/*
 * Draws a scrolling column of foldable sections, each with a caption bar, an optional content
 * widget and a list of clickable items. A click or key on an item goes through its section, which
 * looks up the current indices, to TaskPanel::ClickItem, which calls OnItemClick. Folding, new
 * items and new content all end in TaskPanel::Relayout, which shares out the height. BeginUpdate
 * and EndUpdate hold that work back during a rebuild. The column layout always ends in a stretch,
 * placed right after the last section, and several methods count on that position.
 */
#include "platform/ui/task_panel.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>
#include <algorithm>

namespace vx {

namespace {
constexpr int kItemIcon = 16;
constexpr int kItemSpacing = 6;
constexpr int kIndent = 12;
}  // namespace

// The caption bar of a section; a click folds or unfolds it.
class TaskSectionHeader : public QWidget {
public:
    explicit TaskSectionHeader(TaskSection* section) : QWidget(section), section_(section) {
        // Focus comes by Tab, so a section can be folded from the keyboard, but a click does not
        // take it.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }
    // A plain field: whoever changes it must also call updateGeometry and update, as
    // TaskSection::SetCaption does.
    QString caption;

    QSize sizeHint() const override {
        const QFontMetrics fm(HeaderFont());
        // Leaves 40 pixels beside the text, enough for either style (22 in node style, 8
        // otherwise), so changing the style needs a repaint but no new layout.
        return {fm.horizontalAdvance(caption) + 2 * kIndent + kItemIcon, fm.height() + 8};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPalette& pal = palette();
        const QRect r = rect();
        if (section_->NodeStyle()) {
            p.fillRect(r, pal.color(QPalette::Base));
            QStyleOption arrow;
            arrow.initFrom(this);
            // The arrow ends at pixel 18 and the node style's text starts at 20.
            arrow.rect = QRect(2, (r.height() - kItemIcon) / 2, kItemIcon, kItemIcon);
            style()->drawPrimitive(
                section_->Expanded() ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight, &arrow, &p,
                this);
        } else {
            p.fillRect(r, pal.color(QPalette::Highlight));
        }
        p.setFont(HeaderFont());
        p.setPen(pal.color(section_->NodeStyle() ? QPalette::WindowText : QPalette::HighlightedText));
        const int left = section_->NodeStyle() ? kItemIcon + 4 : kIndent / 2;
        p.drawText(r.adjusted(left, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, caption);
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the bar does nothing, so the user can drag off it to cancel.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            section_->SetExpanded(!section_->Expanded());
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            section_->SetExpanded(!section_->Expanded());
        else
            QWidget::keyPressEvent(event);
    }

private:
    // Shared by sizeHint and paintEvent, so the text is measured in the bold font it is drawn
    // with.
    QFont HeaderFont() const {
        QFont f = font();
        f.setBold(true);
        return f;
    }
    TaskSection* section_;
};

// ---- TaskItem ----

TaskItem::TaskItem(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setVisible(false);  // until it has a caption
}

void TaskItem::SetCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    Refresh();
}

void TaskItem::SetHint(const QString& hint) {
    hint_ = hint;
    // With hints off the text stays in hint_, ready for SetShowHint to bring it back.
    setToolTip(showHint_ ? hint_ : QString());
}

void TaskItem::SetShowHint(bool show) {
    showHint_ = show;
    setToolTip(showHint_ ? hint_ : QString());
}

void TaskItem::SetIcon(const QIcon& icon) {
    icon_ = icon;
    Refresh();
}

// The one test for the hand cursor, the underline, mouse, keyboard and TaskPanel::ClickItem, so an
// item never looks clickable when it is not.
bool TaskItem::Clickable() const {
    return isEnabled() && !caption_.isEmpty();
}

void TaskItem::Refresh() {
    // An empty caption takes no room; the section decides whether the item shows at all.
    setVisible(!caption_.isEmpty());
    setCursor(Clickable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The size hint depends on caption and icon, so the layout must ask for it again; update alone
    // would just repaint.
    updateGeometry();
    update();
}

QSize TaskItem::sizeHint() const {
    if (caption_.isEmpty()) return {0, 0};
    const QFontMetrics fm(font());
    const int iconWidth = icon_.isNull() ? 0 : kItemIcon + kItemSpacing;
    // With an icon, a text 80 wide and a font 15 high, this is 12 + 22 + 80 + 4 = 118 by 16 + 4 =
    // 20.
    return {kIndent + iconWidth + fm.horizontalAdvance(caption_) + 4, std::max(fm.height(), kItemIcon) + 4};
}

void TaskItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    int x = kIndent;
    if (!icon_.isNull()) {
        icon_.paint(&p, QRect(x, (height() - kItemIcon) / 2, kItemIcon, kItemIcon), Qt::AlignCenter,
                    isEnabled() ? QIcon::Normal : QIcon::Disabled);
        x += kItemIcon + kItemSpacing;
    }
    QFont f = font();
    f.setUnderline(hover_ && Clickable());
    p.setFont(f);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                             isEnabled() ? QPalette::Link : QPalette::WindowText));
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, caption_);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame starts two pixels before the text and leaves the icon outside.
        focus.rect = QRect(x - 2, 0, width() - x + 2, height());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void TaskItem::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && Clickable() && onClick_)
        onClick_();
}

void TaskItem::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        Clickable() && onClick_)
        onClick_();
    else
        QWidget::keyPressEvent(event);
}

void TaskItem::enterEvent(QEnterEvent*) {
    hover_ = true;
    update();
}

void TaskItem::leaveEvent(QEvent*) {
    hover_ = false;
    update();
}

void TaskItem::changeEvent(QEvent* event) {
    // Also arrives when a parent is enabled or disabled; the cursor depends on that state and
    // would otherwise be stale.
    if (event->type() == QEvent::EnabledChange) Refresh();
    QWidget::changeEvent(event);
}

// ---- TaskSection ----

TaskSection::TaskSection(TaskPanel* panel, const QString& caption) : QWidget(panel->column_), panel_(panel) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(0);
    header_ = new TaskSectionHeader(this);
    header_->caption = caption;
    layout->addWidget(header_);
    // Content and items share this one widget, so folding hides them together and leaves each
    // item's own visibility alone.
    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 2, 0, 2);
    bodyLayout_->setSpacing(1);
    layout->addWidget(body_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TaskSection::SetCaption(const QString& caption) {
    header_->caption = caption;
    header_->updateGeometry();
    header_->update();
}

QString TaskSection::Caption() const {
    return header_->caption;
}

void TaskSection::SetNodeStyle(bool node) {
    node_ = node;
    header_->update();
}

void TaskSection::SetExpanded(bool expanded) {
    if (expanded == expanded_) return;
    expanded_ = expanded;
    UpdateBody();
}

void TaskSection::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    // Fixed holds the section at its size hint; Expanding lets it take the stretch that Relayout
    // gives it.
    setSizePolicy(QSizePolicy::Preferred, autoSize_ ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    panel_->Relayout();
}

void TaskSection::SetContent(QWidget* content) {
    // Without this test, setting the same widget again would delete it and then use it.
    if (content_ == content) return;
    // The section owns its content, so pointers to the old widget are dead after this.
    delete content_;
    content_ = content;
    if (content_) {
        content_->setParent(body_);
        // Index 0 keeps the content above the items, even when items were added first.
        bodyLayout_->insertWidget(0, content_);
        // Changing the parent hides a widget, so it has to be shown again.
        content_->show();
    }
    UpdateBody();
}

int TaskSection::AddItem(const QString& caption, const QString& hint, const QIcon& icon) {
    auto* item = new TaskItem(body_);
    // The item itself is captured, not its index; ItemClicked finds the position at the time of
    // the click.
    item->onClick_ = [this, item] { ItemClicked(item); };
    item->SetHint(hint);
    item->SetShowHint(panel_->ShowHints());
    item->SetIcon(icon);
    item->SetCaption(caption);
    bodyLayout_->addWidget(item);
    items_.push_back(item);
    UpdateBody();
    // An item with an empty caption is hidden but still counts and keeps its index.
    return ItemCount() - 1;
}

TaskItem* TaskSection::Item(int index) const {
    return index >= 0 && index < ItemCount() ? items_[static_cast<size_t>(index)] : nullptr;
}

void TaskSection::ItemClicked(const TaskItem* item) {
    const auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    // A section already taken out of the panel has index -1, which ClickItem ignores.
    panel_->ClickItem(panel_->IndexOf(this), static_cast<int>(it - items_.begin()));
}

void TaskSection::UpdateBody() {
    body_->setVisible(expanded_);
    header_->update();
    panel_->Relayout();
}

// ---- TaskPanel ----

TaskPanel::TaskPanel(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column_ = new QWidget;
    column_->setBackgroundRole(QPalette::Window);
    columnLayout_ = new QVBoxLayout(column_);
    columnLayout_->setContentsMargins(4, 4, 4, 4);
    columnLayout_->setSpacing(6);
    // With no sections the stretch is at index 0, equal to SectionCount(); AddSection and Relayout
    // rely on that equality.
    columnLayout_->addStretch(1);
    // The scroll area takes ownership of the column, which was created without a parent.
    setWidget(column_);
}

TaskSection* TaskPanel::Section(int index) const {
    return index >= 0 && index < SectionCount() ? sections_[static_cast<size_t>(index)] : nullptr;
}

int TaskPanel::IndexOf(const TaskSection* section) const {
    const auto it = std::find(sections_.begin(), sections_.end(), section);
    return it == sections_.end() ? -1 : static_cast<int>(it - sections_.begin());
}

TaskSection* TaskPanel::AddSection(const QString& caption) {
    auto* section = new TaskSection(this, caption);
    // Sections go ahead of the trailing stretch.
    columnLayout_->insertWidget(SectionCount(), section);
    // Counted after the insert, which needs the old count: with two sections the new one goes to
    // index 2 and the stretch moves to 3.
    sections_.push_back(section);
    section->show();
    Relayout();
    return section;
}

void TaskPanel::RemoveSections(int from) {
    from = std::max(from, 0);
    // Removed from the end, so the sections that stay keep their indices: of five, from 2 removes
    // 4, 3 and 2.
    while (SectionCount() > from) {
        TaskSection* last = sections_.back();
        sections_.pop_back();
        columnLayout_->removeWidget(last);
        // Later: the click that asked for the rebuild may still be running inside one of its items.
        last->hide();
        last->deleteLater();
    }
    Relayout();
}

void TaskPanel::BeginUpdate() {
    // Calls nest; the outermost one stops the painting.
    if (updating_++ == 0) column_->setUpdatesEnabled(false);
}

void TaskPanel::EndUpdate() {
    // An EndUpdate without its BeginUpdate is ignored, so the counter cannot go below zero.
    if (updating_ == 0) return;
    if (--updating_ == 0) {
        column_->setUpdatesEnabled(true);
        // Calls to Relayout returned early during the update, so this single one makes up for
        // them; the counter must be zero by now.
        Relayout();
    }
}

void TaskPanel::SetShowHints(bool show) {
    // Kept for later items as well: AddItem reads it through ShowHints.
    showHints_ = show;
    for (TaskSection* section : sections_)
        for (TaskItem* item : section->items_) item->SetShowHint(show);
}

void TaskPanel::ClickItem(int section, int item) {
    const TaskSection* s = Section(section);
    const TaskItem* i = s ? s->Item(item) : nullptr;
    // Covers indices out of range as well as items that are disabled or have no caption.
    if (!i || !i->Clickable()) return;
    // A copy: the handler may replace itself or rebuild the panel.
    const auto handler = OnItemClick;
    if (handler) handler(section, item);
}

void TaskPanel::Relayout() {
    if (updating_ > 0) return;
    // Sections sized to their content stack at the top; the others share what room is left.
    bool anyStretching = false;
    for (size_t i = 0; i < sections_.size(); ++i) {
        // A folded section gets no stretch, or it would hold an empty gap below its caption.
        const bool stretches = !sections_[i]->AutoSize() && sections_[i]->Expanded();
        columnLayout_->setStretch(static_cast<int>(i), stretches ? 1 : 0);
        anyStretching = anyStretching || stretches;
    }
    // The trailing stretch takes the spare height when no section does. With three sections and
    // the middle one stretching, the factors are 0, 1, 0 and 0; with none stretching, 0, 0, 0 and
    // 1.
    columnLayout_->setStretch(SectionCount(), anyStretching ? 0 : 1);
    for (TaskSection* section : sections_) section->updateGeometry();
    column_->adjustSize();
    columnLayout_->invalidate();
}

}  // namespace vx
