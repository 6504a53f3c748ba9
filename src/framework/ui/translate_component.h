#pragma once
// Translates the texts of a window and everything in it: window titles, texts, tool and status tips,
// titles, placeholders, list and combo items, tab texts and actions. The source text of each is kept on the
// object, so switching the language later translates from the source again.
#include <QObject>
#include <string>

#include "framework/translation.h"

namespace vx {

// Properties excluded with IgnoreClassProperty (translation.h) are left alone.
void TranslateComponent(QObject* component, const std::string& domain = "default");

}  // namespace vx
