/*
 * Walks an object tree depth first and replaces each text by its translation. The first visit
 * stores the untranslated text in a dynamic property of the object, and later visits translate
 * from that, never from a text already translated. Classes and properties registered with
 * IgnoreClassProperty are passed over; they should be registered before the first walk, since
 * ignoring a property later does not restore its text.
 */
#include "framework/ui/translate_component.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "framework/translation.h"

namespace vx {

namespace {

std::mutex ignoreLock;
std::vector<std::pair<std::string, std::string>> ignored;

// The property name must match exactly, while inherits also accepts classes derived from the
// registered one.
bool Ignored(const QObject* object, const char* property) {
    std::lock_guard guard(ignoreLock);
    for (const auto& [cls, prop] : ignored)
        if (prop == property && object->inherits(cls.c_str())) return true;
    return false;
}

QString Tr(const QString& source) { return QString::fromStdString(_(source.toStdString())); }

// The text kept under "vxSource.<name>", taken from the object the first time it is translated.
QString SourceOf(QObject* o, const char* name, const QString& current) {
    // The prefix keeps the stored copy apart from the real property: the source of "text" lies
    // under "vxSource.text".
    const QByteArray key = QByteArray("vxSource.") + name;
    const QVariant kept = o->property(key.constData());
    if (kept.isValid()) return kept.toString();
    o->setProperty(key.constData(), current);
    return current;
}

void TranslateProperty(QObject* o, const char* property) {
    if (Ignored(o, property)) return;
    // What the user types is not a form text.
    if (std::strcmp(property, "text") == 0 &&
        (o->inherits("QLineEdit") || o->inherits("QAbstractSpinBox") || o->inherits("QTextEdit") ||
         o->inherits("QPlainTextEdit")))
        return;
    const QVariant value = o->property(property);
    // Objects lacking the property are skipped here, which lets one list of names serve labels,
    // actions and windows alike.
    if (!value.isValid() || value.typeId() != QMetaType::QString) return;
    const QString source = SourceOf(o, property, value.toString());
    if (!source.isEmpty()) o->setProperty(property, Tr(source));
}

// Does for a whole list what SourceOf does for one text; the list is captured once, in the order
// of that moment.
QStringList SourceItems(QObject* o, const char* name, const QStringList& current) {
    const QByteArray key = QByteArray("vxSource.") + name;
    const QVariant kept = o->property(key.constData());
    if (kept.isValid()) return kept.toStringList();
    o->setProperty(key.constData(), current);
    return current;
}

void TranslateItems(QObject* o) {
    if (Ignored(o, "items")) return;
    if (auto* combo = qobject_cast<QComboBox*>(o)) {
        QStringList current;
        for (int i = 0; i < combo->count(); ++i) current << combo->itemText(i);
        const QStringList source = SourceItems(o, "items", current);
        // Bounded by both counts: with 3 kept texts and 5 items now, the last two stay as they
        // are; with fewer items the surplus texts are unused.
        for (int i = 0; i < combo->count() && i < source.size(); ++i) combo->setItemText(i, Tr(source[i]));
    } else if (auto* list = qobject_cast<QListWidget*>(o)) {
        QStringList current;
        for (int i = 0; i < list->count(); ++i) current << list->item(i)->text();
        const QStringList source = SourceItems(o, "items", current);
        for (int i = 0; i < list->count() && i < source.size(); ++i) list->item(i)->setText(Tr(source[i]));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(o)) {
        QStringList current;
        for (int i = 0; i < tabs->count(); ++i) current << tabs->tabText(i);
        const QStringList source = SourceItems(o, "items", current);
        for (int i = 0; i < tabs->count() && i < source.size(); ++i) tabs->setTabText(i, Tr(source[i]));
    }
}

// Actions that are children of the object are reached by the last loop, so the loop before it
// takes only those with another parent. An action shown in several widgets may be visited
// repeatedly, which does no harm because each visit starts from the kept source.
void TranslateObject(QObject* o) {
    static const char* const kProperties[] = {"windowTitle", "text", "toolTip", "statusTip", "title",
                                              "placeholderText", "iconText"};
    for (const char* p : kProperties) TranslateProperty(o, p);
    TranslateItems(o);
    if (auto* w = qobject_cast<QWidget*>(o))
        for (QAction* a : w->actions())
            if (a->parent() != o) TranslateObject(a);  // actions owned elsewhere but shown here
    for (QObject* child : o->children()) TranslateObject(child);
}

}  // namespace

void TranslateComponent(QObject* component, const std::string& /*domain*/) {
    if (component) TranslateObject(component);
}

// The name "items" stands for combo entries, list entries and tab texts together. With "QLabel"
// and "text", labels and their subclasses keep their text but still get their tool tips
// translated.
void IgnoreClassProperty(const std::string& className, const std::string& propertyName) {
    std::lock_guard guard(ignoreLock);
    ignored.emplace_back(className, propertyName);
}

}  // namespace vx
