/*
 * Tests the property engine on TPerson: how descriptors are registered and found, how variants are
 * converted in both directions, how failures leave an object, and how values are validated and
 * turned into text. The fixture gives each test a fresh person, but descriptors belong to the type
 * and are shared by the tests. A test that changes a descriptor therefore has to put it back.
 */
#include <gtest/gtest.h>

#include "om_fixture.h"
#include "platform/rtl/datetime.h"

namespace vx::testing {
namespace {

class PropEngineTest : public ::testing::Test {
protected:
    // Declared before the person pointer because members are initialised in this order, and the
    // person is added to this class.
    Owned<TPersons> persons{Construct<TPersons>("Persons", 0, nullptr)};
    TPerson* p = persons->AddObject();
    TOMProp* Prop(const char* name) {
        TOMProp* d = p->FindProp(name);
        // ASSERT_NE cannot be used in a function that returns a value, so a missing property is
        // reported here and null is returned.
        EXPECT_NE(d, nullptr) << name;
        return d;
    }
};

TEST_F(PropEngineTest, DescriptorsAreRegisteredOncePerTypeInDeclarationOrder) {
    // Read after the fixture has already made one person, so the description may have run by now.
    // What counts is that two more objects do not raise the number.
    int before = TPerson::describeCalls;
    persons->AddObject();
    persons->AddObject();
    EXPECT_EQ(TPerson::describeCalls, before);
    EXPECT_LE(before, 1);
    std::vector<std::string> names;
    // Nine inherited properties come first, followed by those of TPerson in the order of its
    // builder calls.
    for (int i = 0; i < p->PropCount(); ++i) names.push_back(p->GetProp(i)->Name());
    std::vector<std::string> expected{"GUID",      "Name",       "SourceGUID", "TargetGUID", "Target2GUID", "State",
                                      "CreatedAt", "ModifiedAt", "Marked",     "Age",        "Nick",        "Born",
                                      "Active",    "Score",      "Vip",        "Notes",      "Big"};
    EXPECT_EQ(names, expected);
    // Names are found without regard to case, and both spellings yield the very same descriptor.
    EXPECT_EQ(p->FindProp("nIcK"), p->FindProp("Nick"));
    EXPECT_FALSE(Prop("Marked")->Stored);
    EXPECT_FALSE(Prop("Marked")->Visible);
    EXPECT_EQ(Prop("Marked")->TypeCode, ptcBoolean);
    EXPECT_EQ(Prop("Notes")->TypeCode, ptcStringList);
    EXPECT_EQ(Prop("Age")->TypeCode, ptcInteger);
}

TEST_F(PropEngineTest, PlainBaseObjectsDescribeOnlyMarked) {
    Owned<TXOMClass> plain(Construct<TXOMClass>(TXOMObject::StaticClass(), "plain", 0, nullptr));
    TXOMObject* o = plain->AddObject();
    // The plain base type offers Marked alone, although a person lists GUID, Name and the other
    // inherited properties as well. With no in-text property at all, the text is "...".
    ASSERT_EQ(o->PropCount(), 1);
    EXPECT_EQ(o->GetProp(0)->Name(), "Marked");
    EXPECT_EQ(o->ToText(), "...");
}

struct TextCase {
    const char* prop;
    Variant write;
    const char* text;  // GetPropText after the write
};

TEST_F(PropEngineTest, GenericWritesAndReadsPerKind) {
    // Empty text and an empty variant become False, 0 or "", not an error. The value for Big does
    // not fit in 32 bits, so it shows that the full width is kept. A list reads back with a line
    // end after each entry, hence the extra one after "b".
    const TextCase cases[] = {
        {"Active", Variant("True"), "True"},
        {"Active", Variant(""), "False"},
        {"Active", Variant(true), "True"},
        {"Age", Variant("12"), "12"},
        {"Age", Variant(""), "0"},
        {"Age", Variant(), "0"},
        {"Big", Variant("-5000000000"), "-5000000000"},
        {"Vip", Variant("True"), "True"},
        {"Vip", Variant("False"), "False"},
        {"State", Variant("omUpdated"), "omUpdated"},
        {"Nick", Variant(), ""},
        {"Notes", Variant("a\r\nb"), "a\r\nb\r\n"},
        {"Born", Variant(0.0), ""},
    };
    // The cases run one after another on the same person, so a later case overwrites an earlier
    // one; the check of the notes further down relies on what the loop left behind.
    for (const TextCase& c : cases) {
        SetPropVariant(Prop(c.prop), nullptr, p, c.write);
        EXPECT_EQ(GetPropText(Prop(c.prop), p), c.text) << c.prop;
    }
    // The Boolean text property stores "1"/"0".
    SetPropVariant(Prop("Vip"), nullptr, p, Variant("False"));
    EXPECT_EQ(p->vip, "0");
    // Set directly on the field to test the reading side: the stored "1" has to come out as
    // "True".
    p->vip = "1";
    EXPECT_EQ(VarToStr(GetPropVariant(Prop("Vip"), p)), "True");
    EXPECT_EQ(p->notes, (std::vector<std::string>{"a", "b"}));
    SetPropVariant(Prop("Born"), nullptr, p, Variant::FromDateTime(EncodeDate(2020, 2, 29)));
    // Compared with DateToStr and not with fixed text, so the check does not depend on the date
    // format in use.
    EXPECT_EQ(GetPropText(Prop("Born"), p), DateToStr(EncodeDate(2020, 2, 29)));
}

TEST_F(PropEngineTest, FailedConversionRaisesAndLeavesTheObjectUnchanged) {
    // Starts from a state that a successful write turns into omUpdated, so a failed write that
    // marked the object would show.
    p->SetState(omCreated);
    EXPECT_THROW(SetPropVariant(Prop("Age"), nullptr, p, Variant("abc")), EVariantTypeCast);
    EXPECT_EQ(p->State(), omCreated);
    // An unknown state name raises a different exception from text that is not a number.
    EXPECT_THROW(SetPropVariant(Prop("State"), nullptr, p, Variant("omLost")), EPropertyConvertError);
    SetPropVariant(Prop("Age"), nullptr, p, Variant(3));
    EXPECT_EQ(p->State(), omUpdated);
}

TEST_F(PropEngineTest, ObjectsAreTypedPointersNeverText) {
    Owned<TPeopleModel> m(Construct<TPeopleModel>(nullptr));
    TOMProp* d = PropEngine().FindProp(m->ClassType(), "Persons");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GetPropObject(d, m.get()), m->Persons);
    // An object property reads as an empty variant; its pointer is available through GetPropObject
    // only. Writing a large number as text has to fail, or it could end up being used as an
    // address.
    EXPECT_TRUE(GetPropVariant(d, m.get()).IsEmpty());
    EXPECT_THROW(SetPropVariant(d, nullptr, m.get(), Variant("140737488355328")), EPropertyConvertError);
}

TEST_F(PropEngineTest, ValidationTexts) {
    TOMProp* nick = Prop("Nick");
    TOMProp* age = Prop("Age");
    std::string message;
    // These settings change the descriptor shared by all persons, which is why each one is set
    // back before the test ends.
    nick->Required = true;
    EXPECT_FALSE(nick->ValidateValue(p, message));
    EXPECT_EQ(message, "Nick is a required field.");
    // Four characters: one too many for the maximum of 3 and one too few for the minimum of 5.
    p->nick = "abcd";
    nick->MaxLength = 3;
    EXPECT_FALSE(nick->ValidateValue(p, message));
    EXPECT_EQ(message, "Nick exceeds the maximum length of 3.");
    // Zero means no limit: the same four characters pass at the end with both limits at 0.
    nick->MaxLength = 0;
    nick->MinLength = 5;
    EXPECT_FALSE(nick->ValidateValue(p, message));
    EXPECT_EQ(message, "Nick does not meet the minimum length of 5.");
    nick->MinLength = 0;
    nick->Required = false;
    EXPECT_TRUE(nick->ValidateValue(p, message));
    EXPECT_EQ(message, "");

    age->MinValue = Variant(1);
    age->MaxValue = Variant(10);
    p->age = 11;
    // With a property given, that one is checked; with null, as in the second call, the object is
    // checked as a whole and the message names the property that failed.
    EXPECT_FALSE(p->Validate(nullptr, message, age));
    EXPECT_EQ(message, "Age does not comply to the defined maximum value.");
    p->age = 0;
    EXPECT_FALSE(p->Validate(nullptr, message, nullptr));
    EXPECT_EQ(message, "Age does not comply to the defined minimum value.");
    // The range of 1 to 10 must not remain on the shared descriptor, where it would affect later
    // validations of persons.
    age->MinValue = Variant(0);
    age->MaxValue = Variant(-1);
}

TEST_F(PropEngineTest, ObjectTextJoinsInTextPartsAndFormatPeriod) {
    EXPECT_EQ(p->ToText(), "; ");  // the single in-text property is empty: the separator stays
    p->nick = "Bob";
    EXPECT_EQ(p->ToText(), "Bob");
    // One and a half days are 1 day and 12 hours. The mask 60 includes the bits 4 and 8, which the
    // last case uses for days and hours. The second argument drops parts that are zero, so with
    // false the last case keeps "0 h"; the third selects the short units.
    EXPECT_EQ(FormatPeriod(60, true, false, 1.5), "1 day(s), 12 hour(s)");
    EXPECT_EQ(FormatPeriod(60, true, true, 1.5), "1 d, 12 h");
    EXPECT_EQ(FormatPeriod(60, true, false, 0.0), "(none)");
    EXPECT_EQ(FormatPeriod(60, true, true, 0.0), "-");
    EXPECT_EQ(FormatPeriod(4 | 8, false, true, 2.0), "2 d, 0 h");
}

TEST_F(PropEngineTest, CollectPropsByTypeCode) {
    TPropList list;
    // Vip holds text but is missing from the result, because its description turned it into a
    // Boolean. The order is still that of declaration.
    p->GetProps(list, TypeCodes({ptcText}));
    std::vector<std::string> names;
    for (const TOMProp* d : list) names.push_back(d->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"GUID", "Name", "SourceGUID", "TargetGUID", "Target2GUID", "Nick"}));
    // With -1 the count covers both kinds of relation property, so it must equal their sum.
    EXPECT_EQ(p->CountRelationProps(-1), p->CountRelationProps(0) + p->CountRelationProps(1));
}

}  // namespace
}  // namespace vx::testing
