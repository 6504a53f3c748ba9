#pragma once
// Translates the texts of a window and everything in it: window titles, texts, tool and status tips,
// titles, placeholders, list and combo items, tab texts and actions. The source text of each is kept on the
// object, so switching the language later translates from the source again.
#include <QObject>
#include <string>

namespace vx {

void TranslateComponent(QObject* component, const std::string& domain = "default");
// Excludes a property (by Qt property name) of a class (by Qt class name) and its descendants.
void IgnoreClassProperty(const std::string& className, const std::string& propertyName);

}  // namespace vx
