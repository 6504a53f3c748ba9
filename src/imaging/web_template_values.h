#pragma once
// Tag and value pairs that rewrite a block of text lines: every tag in a line becomes its value. The macro
// language fills one for its date and time macros.
#include <string>

#include "framework/xom.h"
#include "platform/rtl/string_list.h"

namespace vx {

class TWebTemplateValue : public TXOMObject {
public:
    VX_CLASS_INFO()
    const std::string& TemplateTag() const { return tag_; }
    void SetTemplateTag(const std::string& v) { tag_ = v; }
    const std::string& TemplateValue() const { return value_; }
    void SetTemplateValue(const std::string& v) { value_ = v; }

private:
    std::string tag_, value_;
};

class TWebTemplateValues : public TXOMClassOf<TWebTemplateValue> {
public:
    VX_CLASS_INFO()
    TWebTemplateValues(std::string name = "", int flags = 0, TPersistent* owner = nullptr)
        : TXOMClassOf<TWebTemplateValue>(TWebTemplateValue::StaticClass(), std::move(name), flags, owner) {}

    // A new pair (equal tags may repeat).
    virtual TWebTemplateValue* AddTemplateValue(const std::string& tag, const std::string& value);
    // The first pair whose tag equals the text without regard to case (Unicode); nullptr for none.
    virtual TWebTemplateValue* FindTemplateValue(const std::string& tag) const;
    // Each line in turn, each pair in list order: every occurrence of the tag, any case, becomes the value.
    // Later pairs see what earlier ones inserted. "%", "<%" and "%>" with a blank value are passed over, so
    // an unset macro mark does not wipe the page's markup.
    virtual void ApplyTemplateValues(TStringList* lines) const;
};

}  // namespace vx
