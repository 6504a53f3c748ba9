// The model's XML export: every stored published property becomes an element holding its value as text;
// owned sub-objects nest, collections hold an "Items" element with one child per item.
#include "framework/xom_model.h"
#include "platform/persist/prop_variant.h"

namespace vx {

namespace {

// Works byte by byte, which keeps UTF-8 intact because the four escaped characters never occur
// inside a multi-byte sequence.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void Element(TStringList& lines, int depth, const std::string& name, const std::string& text) {
    lines.Add(std::string(static_cast<size_t>(depth) * 2, ' ') + "<" + name + ">" + Escape(text) + "</" + name + ">");
}

// Writes the properties of one object and calls itself for owned sub-objects, one level deeper.
// References are written by name instead of being followed, so shared objects are not repeated and
// back references do not loop.
void WriteObject(TStringList& lines, const TObject& obj, int depth) {
    const std::string pad(static_cast<size_t>(depth) * 2, ' ');
    // Stops runaway nesting without an error; anything deeper is left out of the export while the
    // tags around it are still closed.
    if (depth > 64) return;
    for (const TPropInfo* p : obj.ClassType().All()) {
        if (!p->IsStored(obj) || p->kind == TTypeKind::tkMethod) continue;
        if (p->kind != TTypeKind::tkClass) {
            Element(lines, depth, p->name, VarToStr(GetPropValue(obj, *p, true)));
            continue;
        }
        if (p->isStrings) {
            TStringList text;
            text.AddStrings(p->getLines(obj));
            Element(lines, depth, p->name, text.Text());
            continue;
        }
        TObject* sub = p->getObj(obj);
        // A null or unowned object still gets an element: with the component's name when it is a
        // component, otherwise empty.
        if (!sub || !p->owned) {
            auto* c = dynamic_cast<const TComponent*>(sub);
            Element(lines, depth, p->name, c ? c->Name() : std::string());
            continue;
        }
        lines.Add(pad + "<" + p->name + ">");
        WriteObject(lines, *sub, depth + 1);
        if (auto* coll = dynamic_cast<const TCollection*>(sub)) {
            lines.Add(pad + "  <Items>");
            for (int i = 0; i < coll->Count(); ++i) {
                const TCollectionItem& item = *coll->Items(i);
                lines.Add(pad + "    <" + item.ClassName() + ">");
                // At depth 1 the Items tag has four spaces and the item tag six, so the item's own
                // properties start at depth 4, which gives eight.
                WriteObject(lines, item, depth + 3);
                lines.Add(pad + "    </" + item.ClassName() + ">");
            }
            lines.Add(pad + "  </Items>");
        }
        lines.Add(pad + "</" + p->name + ">");
    }
}

}  // namespace

void TXOMModel::SaveToXml(TStringList& lines) {
    lines.Clear();
    lines.Add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    lines.Add("<" + ClassName() + ">");
    WriteObject(lines, *this, 1);
    lines.Add("</" + ClassName() + ">");
}

// Nothing is caught here, so an exception reaches the caller, unlike in SaveModelToFile, and
// Modified is not changed.
void TXOMModel::SaveToXmlFile(const std::string& fileName) {
    TStringList lines;
    SaveToXml(lines);
    std::string text = lines.Text();
    WriteFileAtomic(fileName, text.data(), text.size());
}

}  // namespace vx
