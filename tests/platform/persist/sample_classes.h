/*
 * Supplies classes whose properties cover the kinds the class builder can register, backed by
 * public fields that tests can inspect directly. Each class declares its accessors first; the
 * StaticClass definitions at the end tie property names to those accessors and register the class
 * on first use. From then on, generic code reads and writes an object through its class info
 * alone. TSample also contains a nested object and a collection of TSampleItem, and streams one
 * block of bytes outside the property list.
 */
#pragma once
// Small classes with one property of each kind, for the reflection and stream tests.
#include <string>
#include <vector>

#include "platform/persist/class_builder.h"

namespace vx::testing {

// The ordinals run from 0 without gaps, because they index the name list below and number the bits
// in a set.
enum TShade : uint8_t { shRed, shGreen, shBlue };
inline const TEnumType& ShadeType() {
    // Names must stand in the order of the enumerators: position 2 is "shBlue" because shBlue is
    // 2.
    static const TEnumType t{"TShade", {"shRed", "shGreen", "shBlue"}};
    return t;
}

class TSampleItem : public TCollectionItem {
public:
    VX_CLASS_INFO()
    int value = 0;
    std::string label;
    int Value() const { return value; }
    void SetValue(int v) { value = v; }
    const std::string& Label() const { return label; }
    void SetLabel(const std::string& v) { label = v; }
};

class TSampleInner : public TPersistent {
public:
    VX_CLASS_INFO()
    double ratio = 0;
    double Ratio() const { return ratio; }
    void SetRatio(double v) { ratio = v; }
};

// The constructor hands the item collection its owner and the class of the items it is to hold, so
// items can be added without naming their type.
class TSample : public TComponent {
public:
    VX_CLASS_INFO()
    explicit TSample(TComponent* owner = nullptr) : TComponent(owner), items(this, TSampleItem::StaticClass()) {}

    int count = 0;
    int64_t big = 0;
    bool flag = false;
    TShade shade = shRed;
    // A set of TShade, one bit per ordinal: shGreen alone is 1 << 1 = 2.
    uint32_t shades = 0;
    double number = 0;
    double when = 0;
    std::string text;
    std::vector<std::string> lines;
    // Held by value, so it lives and dies with the sample and is never replaced, only changed in
    // place.
    TSampleInner inner;
    TOwnedCollection items;
    // A reference to another component, not a part of this one; null means none.
    TComponent* buddy = nullptr;
    Variant extra;
    std::vector<uint8_t> blob;
    // Passed to the filer with the blob callbacks as the flag for whether there is data to write.
    bool blobWritten = true;
    int hidden = 0;

    int Count() const { return count; }
    void SetCount(int v) { count = v; }
    int64_t Big() const { return big; }
    void SetBig(int64_t v) { big = v; }
    bool Flag() const { return flag; }
    void SetFlag(bool v) { flag = v; }
    TShade Shade() const { return shade; }
    void SetShade(TShade v) { shade = v; }
    uint32_t Shades() const { return shades; }
    void SetShades(uint32_t v) { shades = v; }
    double Number() const { return number; }
    void SetNumber(double v) { number = v; }
    double When() const { return when; }
    void SetWhen(double v) { when = v; }
    const std::string& Text() const { return text; }
    void SetText(const std::string& v) { text = v; }
    // Returns a copy, so changing the result leaves the sample as it was; SetLines is the way to
    // store a new list.
    std::vector<std::string> Lines() const { return lines; }
    void SetLines(const std::vector<std::string>& v) { lines = v; }
    // The accessor is const like the other getters, yet callers need to modify the nested object,
    // hence the cast. Items() does the same.
    TSampleInner* Inner() const { return const_cast<TSampleInner*>(&inner); }
    TOwnedCollection* Items() const { return const_cast<TOwnedCollection*>(&items); }
    TComponent* Buddy() const { return buddy; }
    void SetBuddy(TComponent* v) { buddy = v; }
    Variant Extra() const { return extra; }
    void SetExtra(const Variant& v) { extra = v; }
    int Hidden() const { return hidden; }
    void SetHidden(int v) { hidden = v; }

    void DefineProperties(TFiler& filer) override {
        // Both callbacks capture this, so they must run while the sample is alive. Reading takes
        // the stream's full size, which assumes the stream holds just the blob and stands at its
        // start. The blob has no entry in the class info, so property listings don't show it.
        filer.DefineBinaryProperty(
            "Blob", [this](TStream& s) { blob = s.ReadBytes(s.Size()); }, [this](TStream& s) { s.WriteBytes(blob); },
            blobWritten);
    }
};

inline const TClassInfo& TSampleItem::StaticClass() {
    // The function-local static makes registration happen once, on the first call. Asking for the
    // base class info as an argument makes sure the base is set up before the derived class.
    static const TClassInfo& info = TClassBuilder<TSampleItem>("TSampleItem", &TCollectionItem::StaticClass())
                                        .Int("Value", &TSampleItem::Value, &TSampleItem::SetValue)
                                        .Str("Label", &TSampleItem::Label, &TSampleItem::SetLabel)
                                        .Register();
    return info;
}

inline const TClassInfo& TSampleInner::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TSampleInner>("TSampleInner", &TPersistent::StaticClass())
                                        .Float("Ratio", &TSampleInner::Ratio, &TSampleInner::SetRatio)
                                        .Register();
    return info;
}

inline const TClassInfo& TSample::StaticClass() {
    // The order of these calls is the order in which the properties are listed. Inner and Items
    // have no setter, which makes the properties read-only although the objects behind them can
    // change. Stored(false) follows Hidden and applies to that property.
    static const TClassInfo& info = TClassBuilder<TSample>("TSample", &TComponent::StaticClass())
                                        .Int("Count", &TSample::Count, &TSample::SetCount)
                                        .Int64("Big", &TSample::Big, &TSample::SetBig)
                                        .Bool("Flag", &TSample::Flag, &TSample::SetFlag)
                                        .Enum<TShade>("Shade", ShadeType(), &TSample::Shade, &TSample::SetShade)
                                        .Set<uint32_t>("Shades", ShadeType(), &TSample::Shades, &TSample::SetShades)
                                        .Float("Number", &TSample::Number, &TSample::SetNumber)
                                        .DateTime("When", &TSample::When, &TSample::SetWhen)
                                        .Str("Text", &TSample::Text, &TSample::SetText)
                                        .Strings("Lines", &TSample::Lines, &TSample::SetLines)
                                        .Obj<TSampleInner>("Inner", &TSample::Inner, nullptr, true)
                                        .Obj<TOwnedCollection>("Items", &TSample::Items, nullptr, true)
                                        .Obj<TComponent>("Buddy", &TSample::Buddy, &TSample::SetBuddy, false)
                                        .Var("Extra", &TSample::Extra, &TSample::SetExtra)
                                        .Int("Hidden", &TSample::Hidden, &TSample::SetHidden)
                                        .Stored(false)
                                        .Register();
    return info;
}

}  // namespace vx::testing
