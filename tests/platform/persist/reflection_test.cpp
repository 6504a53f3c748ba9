/*
 * Exercises run-time class info, property access by name, object lifetime and bound method values,
 * with TSample and its helper classes as subjects. The property tests look a property up by name
 * on a live object, write through it, then check the plain field behind it or read the text back.
 * The lifetime tests build objects with Construct or a class's own factory and count what freeing
 * them does. Failures are expected as exceptions: one type for a wrong name or kind, another for a
 * value that won't convert.
 */
#include <gtest/gtest.h>

#include "platform/persist/method.h"
#include "platform/persist/prop_access.h"
#include "sample_classes.h"

namespace vx::testing {
namespace {

TEST(ClassInfo, RegisteredOnceAndFoundByNameIgnoringCase) {
    const TClassInfo* first = &TSample::StaticClass();
    // Compares addresses, so a second call has to hand back the same object, not an equal copy.
    EXPECT_EQ(first, &TSample::StaticClass());
    EXPECT_EQ(FindClassInfo("tsample"), first);
    EXPECT_EQ(FindClassInfo("TNoSuchClass"), nullptr);
    EXPECT_TRUE(first->InheritsFrom(TComponent::StaticClass()));
    EXPECT_FALSE(TComponent::StaticClass().InheritsFrom(*first));
}

TEST(ClassInfo, AllListsBaseClassPropertiesFirstInDeclarationOrder) {
    std::vector<std::string> names;
    for (const TPropInfo* p : TSample::StaticClass().All()) names.push_back(p->name);
    std::vector<std::string> expected{"Name", "Tag",  "Count", "Big",   "Flag",  "Shade", "Shades", "Number",
                                      "When", "Text", "Lines", "Inner", "Items", "Buddy", "Extra",  "Hidden"};
    EXPECT_EQ(names, expected);
    // Own() leaves out the inherited Name and Tag: 16 listed above, less 2, is 14.
    EXPECT_EQ(TSample::StaticClass().Own().size(), 14u);
    EXPECT_EQ(TSample::StaticClass().Find("sHaDeS")->name, "Shades");
}

TEST(PropAccess, EnumerationsAndSetsByName) {
    TSample s;
    const TPropInfo& shade = GetPropInfo(s, "Shade");
    SetEnumProp(s, shade, "shBlue");
    EXPECT_EQ(s.shade, shBlue);
    EXPECT_EQ(GetEnumProp(s, shade), "shBlue");
    // Reading a Boolean name ignores case, while writing it back gives the capitalised form.
    SetEnumProp(s, GetPropInfo(s, "Flag"), "true");
    EXPECT_TRUE(s.flag);
    EXPECT_EQ(GetEnumProp(s, GetPropInfo(s, "Flag")), "True");

    const TPropInfo& shades = GetPropInfo(s, "Shades");
    SetSetProp(s, shades, "[shRed, shBlue]");
    // One bit per ordinal: shRed is bit 0 and shBlue bit 2, so 1 + 4 = 5.
    EXPECT_EQ(s.shades, 5u);
    EXPECT_EQ(GetSetProp(s, shades), "shRed,shBlue");
    EXPECT_EQ(GetSetProp(s, shades, true), "[shRed,shBlue]");
    SetSetProp(s, shades, "");
    EXPECT_EQ(s.shades, 0u);
}

TEST(PropAccess, ErrorsForUnknownNamesValuesAndTypes) {
    TSample s;
    EXPECT_THROW(GetPropInfo(s, "Nope"), EPropertyError);
    EXPECT_THROW(SetEnumProp(s, GetPropInfo(s, "Shade"), "shPink"), EPropertyConvertError);
    EXPECT_THROW(SetSetProp(s, GetPropInfo(s, "Shades"), "shRed,shPink"), EPropertyConvertError);
    // TShade has ordinals 0 to 2, so 7 names no value.
    EXPECT_THROW(SetOrdProp(s, GetPropInfo(s, "Shade"), 7), EPropertyConvertError);
    // The property's kind is wrong here, which is a different error from text that fails to
    // convert.
    EXPECT_THROW(SetStrProp(s, GetPropInfo(s, "Count"), "x"), EPropertyError);
    TSampleInner notAComponent;
    EXPECT_THROW(SetObjectProp(s, GetPropInfo(s, "Buddy"), &notAComponent), EPropertyConvertError);
    EXPECT_THROW(SetObjectProp(s, GetPropInfo(s, "Inner"), nullptr), EPropertyError);  // read-only
    TComponent other;
    SetObjectProp(s, GetPropInfo(s, "Buddy"), &other);
    EXPECT_EQ(GetObjectProp(s, GetPropInfo(s, "Buddy")), &other);
}

TEST(PropAccess, OrdinalWritesTruncateToTheStorage) {
    // Keeps the low bits of the storage size: 257 is 0x101, whose low byte is 1; 255 read as a
    // signed byte is -1; bit 32 falls outside a 32-bit value.
    EXPECT_EQ(TruncateOrdinal(TOrdType::otUByte, 257), 1);
    EXPECT_EQ(TruncateOrdinal(TOrdType::otSByte, 255), -1);
    EXPECT_EQ(TruncateOrdinal(TOrdType::otSLong, int64_t{1} << 32), 0);
    TSample s;
    SetOrdProp(s, GetPropInfo(s, "Big"), int64_t{1} << 40);
    EXPECT_EQ(s.big, int64_t{1} << 40);
}

class TRefusing : public TObject {
public:
    // The counters are static because the test reads them after the object is gone.
    static inline int destroyed = 0;
    static inline int constructed = 0;
    bool refuse = true;
    ~TRefusing() override { ++destroyed; }
    void AfterConstruction() override { ++constructed; }
    void BeforeDestruction() override {
        if (refuse) throw Exception("still needed");
    }
};

TEST(Lifecycle, ConstructRunsAfterConstructionAndARefusedFreeLeavesTheObject) {
    TRefusing::constructed = TRefusing::destroyed = 0;
    TRefusing* obj = Construct<TRefusing>();
    EXPECT_EQ(TRefusing::constructed, 1);
    // The throw comes from BeforeDestruction, ahead of the destructor, so obj stays valid and can
    // be changed below.
    EXPECT_THROW(FreeObject(obj), Exception);
    EXPECT_EQ(TRefusing::destroyed, 0);
    obj->refuse = false;
    FreeAndNil(obj);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(TRefusing::destroyed, 1);
    FreeObject(nullptr);
}

TEST(Lifecycle, FactoryCreatesItemsInsideTheirCollection) {
    TSample s;
    // Passing the collection as owner is enough to add the item; no separate Add call follows.
    TObject* made = TSampleItem::StaticClass().Create(&s.items);
    ASSERT_EQ(s.items.Count(), 1);
    EXPECT_EQ(s.items.Items(0), made);
    EXPECT_EQ(static_cast<TSampleItem*>(made)->Collection(), &s.items);
    s.items.Add();
    // Moving the second item to the front pushes the first one to index 1.
    s.items.Items(1)->SetIndex(0);
    EXPECT_EQ(s.items.Items(1), made);
    // Freeing an item directly also takes it out of its collection, so the count drops from 2 to
    // 1.
    FreeObject(made);
    EXPECT_EQ(s.items.Count(), 1);
    EXPECT_FALSE(TCollection::StaticClass().CanCreate());
}

TEST(Lifecycle, AnOwnerFreesItsComponents) {
    auto* owner = Construct<TComponent>(nullptr);
    auto* child = Construct<TSample>(owner);
    child->SetName("Child");
    EXPECT_EQ(owner->FindComponent("child"), child);
    FreeObject(owner);  // frees the child too; the sanitizer build checks nothing leaks
}

struct Listener {
    int calls = 0;
    void OnEvent(TObject*) { ++calls; }
    void OnOther(TObject*) {}
};

TEST(MethodValue, ComparesByCodeAndObject) {
    Listener a, b;
    auto ea = TNotifyEvent::Bind<&Listener::OnEvent>(&a);
    EXPECT_TRUE(ea == TNotifyEvent::Bind<&Listener::OnEvent>(&a));
    EXPECT_FALSE(ea == TNotifyEvent::Bind<&Listener::OnEvent>(&b));
    EXPECT_FALSE(ea == TNotifyEvent::Bind<&Listener::OnOther>(&a));
    // The untyped form drops the signature but keeps code and object, so calling the converted
    // value still reaches a.
    TMethod untyped = ea;
    TNotifyEvent back = untyped;
    back(nullptr);
    EXPECT_EQ(a.calls, 1);
    EXPECT_FALSE(TNotifyEvent().Assigned());
}

}  // namespace
}  // namespace vx::testing
