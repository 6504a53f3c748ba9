/*
 * Rewrites text lines by replacing stored tags with their values, and registers the pair and list
 * classes with the object model. ApplyTemplateValues changes the caller's string list in place and
 * leaves the pairs as they are, so one filled list can serve several texts. The order of the pairs
 * affects the result.
 */
#include "imaging/web_template_values.h"

#include "platform/rtl/sysutils.h"

namespace vx {

const TClassInfo& TWebTemplateValue::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TWebTemplateValue>("TWebTemplateValue", &TXOMObject::StaticClass())
            .Str("TemplateTag", &TWebTemplateValue::TemplateTag, &TWebTemplateValue::SetTemplateTag)
            .Str("TemplateValue", &TWebTemplateValue::TemplateValue, &TWebTemplateValue::SetTemplateValue)
            .Register();
    return info;
}

const TClassInfo& TWebTemplateValues::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TWebTemplateValues>("TWebTemplateValues", &TXOMClass::StaticClass()).Register();
    return info;
}

TWebTemplateValue* TWebTemplateValues::AddTemplateValue(const std::string& tag, const std::string& value) {
    TWebTemplateValue* pair = AddObject();
    pair->SetTemplateTag(tag);
    pair->SetTemplateValue(value);
    return pair;
}

TWebTemplateValue* TWebTemplateValues::FindTemplateValue(const std::string& tag) const {
    for (int i = 0; i < Count(); ++i)
        if (AnsiSameText(GetItem(i)->TemplateTag(), tag)) return GetItem(i);
    return nullptr;
}

namespace {
bool IsMacroMark(const std::string& tag) {
    return tag == "%" || tag == "<%" || tag == "%>";
}
}  // namespace

void TWebTemplateValues::ApplyTemplateValues(TStringList* lines) const {
    if (!lines || lines->Count() == 0) return;
    for (int i = 0; i < lines->Count(); ++i) {
        std::string text = lines->Get(i);
        // The text carries over from pair to pair: with "a" to "b" and then "b" to "c", the line
        // "a" ends as "c"; in the opposite order it ends as "b".
        for (int p = 0; p < Count(); ++p) {
            const TWebTemplateValue* pair = GetItem(p);
            // Trimming serves this test only; a value with visible text is inserted with its
            // blanks.
            if (IsMacroMark(pair->TemplateTag()) && Trim(pair->TemplateValue()).empty()) continue;
            text = StringReplace(text, pair->TemplateTag(), pair->TemplateValue(), rfReplaceAll | rfIgnoreCase);
        }
        lines->Put(i, text);
    }
}

}  // namespace vx
