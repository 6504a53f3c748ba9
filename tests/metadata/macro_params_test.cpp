// The parameter model: look-ups, display and sort texts, emptiness, array elements, value copies, and the
// XMP number and date-time texts.
#include "metadata/macro_params.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "framework/message_dialogs.h"
#include "metadata/xmp_schema_catalogue.h"
#include "platform/rtl/sysutils.h"
#include "xmp_test_util.h"

namespace vx {
namespace {

using testing::MessageScope;
using testing::TzScope;

// Prints milliseconds too, so that a lost fraction shows. A TDateTime of zero prints as 1899-12-30
// 00:00:00.000, which is how the table below spells "no date".
std::string Stamp(TDateTime v) {
    return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", v);
}

// A model with one top parameter, so that parameters lie in lists as they do in packets.
struct Model {
    // The struct owns the model and frees it in its destructor, so a Model must not be copied:
    // both copies would free the same object.
    Model() : m(Construct<TMacroParamModel>(nullptr)) {}
    ~Model() { FreeObject(m); }
    // The command serves as the name as well, and every parameter gets the id "x", which the
    // FindById check relies on.
    TMacroParam* Add(const std::string& command, TMacroParamType kind, TMacroParamDataType type = dtString,
                     const Variant& content = Variant::Null()) {
        return m->Params->AddParam(command, command, etDefault, type, "x", kind, content);
    }
    TMacroParamModel* m;
};

TEST(XmpNumberText, FormatsWithSignAndPointWhateverTheLocale) {
    TFormatSettings saved = FormatSettings();
    // With a comma as the separator, any conversion that followed these settings would write
    // "+2,5" or refuse "-1.50".
    FormatSettings().DecimalSeparator = ',';
    EXPECT_EQ(FloatToXMP(2.5), "+2.5");
    // At most two decimals are written, rounded: -1.239 gives "-1.24", while 2.5 gets no closing
    // zero. Zero takes a plus sign.
    EXPECT_EQ(FloatToXMP(-1.239), "-1.24");
    EXPECT_EQ(FloatToXMP(0), "+0");
    EXPECT_DOUBLE_EQ(XMPToFloat("-1.50"), -1.5);
    EXPECT_DOUBLE_EQ(XMPToFloat("+2.5"), 2.5);
    EXPECT_THROW(XMPToFloat("abc"), EConvertError);
    EXPECT_THROW(XMPToFloat(""), EConvertError);
    // The settings outlive this test and must be put back. A failed EXPECT does not leave the
    // function, so this line is still reached.
    SetFormatSettings(saved);
}

// tz is a POSIX TZ text, whose sign runs against the usual one: "<+01>-1" lies one hour east of
// UTC. local is the expected Stamp.
struct DateCase {
    const char* tz;
    const char* text;
    const char* local;
};

TEST(XmpDateText, ReadsZonesAsInstantsInLocalTime) {
    // A text with an offset is an instant: 12:00+02:00 is 10:00 UTC, hence 11:00 at +01, but 12:00
    // in CET summer time. A text without an offset is taken as local time already. Missing months
    // and days count as 1. Date and time are judged apart, so month 13 loses the date and keeps
    // 12:00.
    const DateCase cases[] = {
        {"<+01>-1", "2005-06-07T12:00:00+02:00", "2005-06-07 11:00:00.000"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "2005-06-07T12:00:00+02:00", "2005-06-07 12:00:00.000"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "2005-01-07T12:00:00+02:00", "2005-01-07 11:00:00.000"},
        {"<+0530>-5:30", "2005-06-07T12:00:00Z", "2005-06-07 17:30:00.000"},
        {"<+0530>-5:30", "2005-06-07T12:00:00-03:30", "2005-06-07 21:00:00.000"},
        {"<+01>-1", "2005-06-07T12:00:00.250+02:00", "2005-06-07 11:00:00.250"},
        {"<+01>-1", "2005:06:07 12:30:45", "2005-06-07 12:30:45.000"},
        {"<+01>-1", "2005-06-07T12:30", "2005-06-07 12:30:00.000"},
        {"<+01>-1", "20050607", "2005-06-07 00:00:00.000"},
        {"<+01>-1", "200506", "2005-06-01 00:00:00.000"},
        {"<+01>-1", "2005", "2005-01-01 00:00:00.000"},
        {"<+01>-1", "2005-06", "2005-06-01 00:00:00.000"},
        {"<+01>-1", "20050607T123045+0200", "2005-06-07 11:30:45.000"},
        {"<+01>-1", "2005-13-07T12:00:00", "1899-12-30 12:00:00.000"},
        {"<+01>-1", "abc", "1899-12-30 00:00:00.000"},
        {"<+01>-1", "", "1899-12-30 00:00:00.000"},
        // Texts that name no date give no date, not today's.
        {"<+01>-1", "unknown", "1899-12-30 00:00:00.000"},
        {"<+01>-1", "Tuesday", "1899-12-30 00:00:00.000"},
        {"<+01>-1", "1234567", "1899-12-30 00:00:00.000"},
    };
    for (const auto& c : cases) {
        // The zone is set before the conversion and holds for one row, since the rows switch
        // between zones.
        TzScope tz(c.tz);
        EXPECT_EQ(Stamp(XMPToDateTime(c.text)), c.local) << c.tz << " " << c.text;
    }
}

TEST(XmpDateText, TellsWhenATextIsNoDateTime) {
    TzScope tz("<+01>-1");
    // This variant is stricter than XMPToDateTime: a readable date followed by a bad time, such as
    // 25:99:00 or "noon", makes the whole text fail.
    const std::pair<const char*, bool> cases[] = {
        {"2005-06-07T12:00:00+02:00", true}, {"2005-06-07", true},   {"2005:06:07 12:30:45", true},
        {"2005-06-07T25:99:00", false},      {"2005-06-07Tnoon", false}, {"unknown", false},
        {"n/a", false},
    };
    for (const auto& [text, ok] : cases) {
        TDateTime t = 0;
        EXPECT_EQ(TryXMPToDateTime(text, t), ok) << text;
    }
}

TEST(XmpDateText, WritesTheOffsetInEffectAtThatDate) {
    {
        TzScope tz("CET-1CEST,M3.5.0,M10.5.0/3");
        // The offset follows the written date and not the day the test runs: +02:00 in June,
        // +01:00 in January.
        EXPECT_EQ(DateTimeToXMP(EncodeDateTime(2005, 6, 7, 12, 0, 0, 0)), "2005-06-07T12:00:00+02:00");
        EXPECT_EQ(DateTimeToXMP(EncodeDateTime(2005, 1, 7, 12, 0, 0, 0)), "2005-01-07T12:00:00+01:00");
        // Milliseconds are written only when they are not zero.
        EXPECT_EQ(DateTimeToXMP(EncodeDateTime(2005, 1, 7, 12, 0, 0, 250)), "2005-01-07T12:00:00.250+01:00");
    }
    {
        TzScope tz("<+0530>-5:30");
        EXPECT_EQ(GetTimeZoneSuffix(EncodeDate(2020, 3, 1)), "+05:30");
    }
    {
        TzScope tz("<-05>5");
        EXPECT_EQ(GetTimeZoneSuffix(EncodeDate(2020, 3, 1)), "-05:00");
        const TDateTime v = EncodeDateTime(2021, 12, 31, 23, 59, 58, 0);
        // In UTC this moment falls on 2022-01-01 at 04:59:58, so the way back has to restore the
        // day, month and year as well as the hour.
        EXPECT_EQ(Stamp(XMPToDateTime(DateTimeToXMP(v))), Stamp(v));
    }
    {
        TzScope tz("UTC0");
        // A zero offset is written out in digits, not as "Z".
        EXPECT_EQ(GetTimeZoneSuffix(EncodeDate(2020, 3, 1)), "+00:00");
    }
}

TEST(MacroParamLookup, FindByCommandMatchesWholeNamesInVisitingOrder) {
    Model model;
    TMacroParam* a = model.Add("dc:title", ptStructure);
    // The command "dup" stands both among the sub-parameters and among the structure fields, with
    // contents 1 and 2 to tell the hits apart. "hidden" stands only in the three lists that a
    // search must not enter: array content, valid values and qualifiers.
    TMacroParam* sub = a->SubParams()->AddParam("s", "dup", etDefault, dtString, "x", ptVariable, 1);
    TMacroParam* field = a->AddCustomParam("f", "dup", etDefault, dtString, ptVariable, 2);
    a->ArrayContent()->AddParam("e", "hidden", etDefault, dtString, "x", ptVariable, 3);
    a->ValidValues()->AddParam("v", "hidden", etDefault, dtString, "x", ptConstant, 4);
    a->Qualifiers()->AddParam("q", "hidden", etDefault, dtString, "x", ptVariable, 5);
    TMacroParams* top = model.m->Params;

    EXPECT_EQ(top->FindByCommand("DC:Title", false), a);
    EXPECT_EQ(top->FindByCommand("dc:titl", true), nullptr);
    EXPECT_EQ(top->FindByCommand("dc:titles", true), nullptr);
    EXPECT_EQ(top->FindByCommand("", true), nullptr);
    // The sub-parameters come first when searched; structure fields are searched always.
    EXPECT_EQ(top->FindByCommand("dup", true), sub);
    EXPECT_EQ(top->FindByCommand("dup", false), field);
    EXPECT_EQ(top->FindByCommand("hidden", true), nullptr);
    EXPECT_EQ(model.m->FindById("X", false), a);
    // Null content matches nothing, although the structure itself holds null.
    EXPECT_EQ(model.m->FindByContent(Variant::Null(), true), nullptr);
    // Content 1 belongs to a sub-parameter, so it is found only when the second argument lets the
    // search go into those.
    EXPECT_EQ(top->FindByContent(1, true), sub);
    EXPECT_EQ(top->FindByContent(1, false), nullptr);
}

TEST(MacroParamText, DisplaySortAndEmptinessFollowKindAndType) {
    // The catalogue is a global object that has to be set up before this test can run.
    ASSERT_NE(XMPSchemaCatalogue, nullptr);
    const TMacroParam* program = XMPSchemaCatalogue->FindByCommand("exif:ExposureProgram", true);
    ASSERT_NE(program, nullptr);
    Model model;
    TMacroParam* p = model.m->Params->AddObject();
    // The test works on a copy because it sets contents, which would otherwise change the
    // catalogue's shared definition.
    p->CopyFrom(program);
    struct Case {
        Variant content;
        const char* display;
    };
    // A content that equals a valid value shows that value's name, whether it is given as the
    // number 2 or the text "2". 9 has no such entry and shows as itself, and null reads as 0.
    for (const Case& c : {Case{2, "Normal program"}, Case{"2", "Normal program"}, Case{7, "Portrait mode"},
                          Case{9, "9"}, Case{Variant::Null(), "0"}}) {
        p->SetParamContent(c.content);
        EXPECT_EQ(p->GetDisplayText(), c.display);
    }
    p->SetParamContent(9);
    // Integers are padded to twelve digits so that comparing texts gives numeric order: unpadded,
    // "9" would sort after "42".
    EXPECT_EQ(p->GetSortText(), "000000000009");

    struct TypeCase {
        TMacroParamDataType type;
        Variant content;
        const char* display;
        const char* sort;
    };
    // A null display skips the display check for that row. Date sort texts have a fixed width with
    // the year first, so they order by time, and a time alone gets zeros for its date. A null date
    // gives an empty text instead of the zero date, and a text that is no number passes through
    // unchanged.
    const TypeCase typed[] = {
        {dtBoolean, Variant::Null(), "No", "No"},
        {dtBoolean, "True", "Yes", "Yes"},
        {dtInteger, 42, "42", "000000000042"},
        {dtInteger, Variant::Null(), "0", "000000000000"},
        {dtDateTime, Variant::Null(), "", ""},
        {dtDate, Variant::Null(), "", ""},
        {dtDateTime, Variant::FromDateTime(EncodeDateTime(2005, 6, 7, 8, 9, 10, 11)), nullptr, "20050607 08:09:10:011"},
        {dtDate, Variant::FromDateTime(EncodeDate(2005, 6, 7)), nullptr, "20050607 00:00:00:000"},
        {dtTime, Variant::FromDateTime(EncodeTime(8, 9, 10, 11)), nullptr, "00000000 08:09:10:011"},
        {dtString, "text", "text", "text"},
        {dtInteger, "not a number", "not a number", "not a number"},
    };
    for (const auto& c : typed) {
        TMacroParam* v = model.Add("v", ptVariable, c.type, c.content);
        if (c.display) {
            EXPECT_EQ(v->GetDisplayText(), c.display) << c.sort;
        }
        EXPECT_EQ(v->GetSortText(), c.sort);
    }

    TMacroParam* s = model.Add("s", ptStructure);
    EXPECT_FALSE(s->IsEmpty()) << "a structure without fields";
    s->AddCustomParam("a", "x:a", etDefault, dtString, ptVariable, Variant::Null());
    s->AddCustomParam("b", "x:b", etDefault, dtString, ptVariable, Variant::Null());
    // Fields that are all null make the structure empty, unlike the case above where it has no
    // fields at all.
    EXPECT_TRUE(s->IsEmpty());
    s->CustomParams()->GetItem(0)->SetParamContent("a");
    s->CustomParams()->GetItem(1)->SetParamContent("b");
    EXPECT_FALSE(s->IsEmpty());
    EXPECT_EQ(s->GetDisplayText(), "[a,b]");

    TMacroParam* seq = model.Add("q", ptSequence);
    EXPECT_TRUE(seq->IsEmpty());
    seq->AddArrayElement(Variant::Null());
    // For a sequence the mere presence of an element counts, even a null one; an alternative,
    // checked below, also looks at what its elements hold.
    EXPECT_FALSE(seq->IsEmpty());
    seq->AddArrayElement("x");
    // The null element adds an empty text, so the comma comes first.
    EXPECT_EQ(seq->GetDisplayText(), ",x");

    TMacroParam* alt = model.Add("t", ptAlternative);
    // The qualifier has to be on the array before elements are added: each element gets its own
    // copy, which the GetItem(0) calls below fill with a language.
    alt->AddLanguageQualifier();
    EXPECT_TRUE(alt->IsEmpty());
    alt->AddArrayElement(Variant::Null());
    EXPECT_TRUE(alt->IsEmpty()) << "every element empty";
    alt->ArrayContent()->Clear();
    alt->AddArrayElement("Hello")->Qualifiers()->GetItem(0)->SetParamContent("en-uk");
    alt->AddArrayElement("Hallo")->Qualifiers()->GetItem(0)->SetParamContent("de-de");
    EXPECT_FALSE(alt->IsEmpty());
    EXPECT_EQ(alt->GetDisplayText(), "Hello") << "no element in the default language: the first";
    // The language set on the array's own qualifier picks the element to show, so "de-de" now
    // selects the second one.
    alt->Qualifiers()->GetItem(0)->SetParamContent("de-de");
    EXPECT_EQ(alt->GetDisplayText(), "Hallo");
}

TEST(MacroParamArrays, ElementsOnlyForArrayKinds) {
    // Catches the notices, so it must exist before the refused call below.
    MessageScope messages;
    Model model;
    TMacroParam* v = model.Add("v", ptVariable);
    // Adding an element to a simple parameter returns null and raises a notice, whereas setting
    // the recursive flag, below, throws. Callers have to handle the two refusals differently.
    EXPECT_EQ(v->AddArrayElement("x"), nullptr);
    ASSERT_EQ(messages.recorder.Requests.size(), 1u);
    EXPECT_EQ(messages.recorder.Requests[0].Text, "only array types can contain array elements");
    EXPECT_EQ(messages.recorder.Requests[0].Kind, mtInformation);
    EXPECT_EQ(v->ArrayContent()->Count(), 0);
    EXPECT_EQ(v->CustomParams()->Count() + v->SubParams()->Count() + v->Qualifiers()->Count(), 0);

    try {
        // Reaching the next line means nothing was thrown, which is a failure. The catch block
        // then compares the exact message text.
        v->SetArrayRecursive(true);
        ADD_FAILURE() << "a simple parameter took the recursive flag";
    } catch (const EMacroParamError& e) {
        EXPECT_STREQ(e.what(), "Macro definition error: Only array typed params may be set as resursive.");
    }
    EXPECT_FALSE(v->ArrayRecursive());
    // Clearing the flag is allowed on any kind; an exception here would fail the test.
    v->SetArrayRecursive(false);

    // An element takes the array's settings, a GUID of its own and its element kind and editor.
    TMacroParam* bag = model.Add("dc:subject", ptBag);
    // The editor, tag and qualifier are set before the first element is added, because an element
    // takes them over when it is made.
    bag->SetArrayElementEditType(etMemo);
    bag->SetTag(25);
    bag->AddQualifier("q", "x:q", etDefault, dtString, ptVariable, "qv");
    TMacroParam* e = bag->AddArrayElement("one");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ParamType(), ptVariable);
    EXPECT_EQ(e->EditType(), etMemo);
    EXPECT_EQ(e->Tag(), 25);
    // An own GUID tells an element from its array, in contrast to CopyFrom, which keeps the
    // source's GUID.
    EXPECT_NE(e->GUID(), bag->GUID());
    EXPECT_EQ(e->Qualifiers()->Count(), 1);
    EXPECT_EQ(e->ArrayContent()->Count(), 0) << "an element never receives copies of earlier elements";
    // The bag already holds "one" at this point, so a plain copy of the bag would put "one" inside
    // "two".
    EXPECT_EQ(bag->AddArrayElement("two")->ArrayContent()->Count(), 0);
    EXPECT_EQ(messages.recorder.Requests.size(), 1u);
}

TEST(MacroParamArrays, LabelsNestToAnyDepth) {
    const TMacroParam* def = XMPSchemaCatalogue->FindByCommand("lmx:TagStructure", true);
    ASSERT_NE(def, nullptr);
    Model model;
    TMacroParam* tags = model.m->Params->AddObject();
    tags->CopyFrom(def);
    TMacroParam* level = tags->AddArrayElement(Variant::Null());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->ParamType(), ptStructure);
    // Only this outermost label is checked for a parent reference; the nested ones below have
    // exactly two fields.
    EXPECT_NE(level->CustomParams()->FindByCommand("lmx:ParentReference", false), nullptr);
    // Each pass names the current label and steps down into a new element of its SubLabels. After
    // three passes L1 to L3 have names and a fourth label exists without one.
    for (int depth = 1; depth <= 3; ++depth) {
        TMacroParam* subLabels = level->CustomParams()->FindByCommand("lmx:SubLabels", false);
        ASSERT_NE(subLabels, nullptr) << depth;
        level->CustomParams()->FindByCommand("lmx:LabelName", false)->SetParamContent("L" + IntToStr(depth));
        level = subLabels->AddArrayElement(Variant::Null());
        ASSERT_NE(level, nullptr) << depth;
        EXPECT_EQ(level->ParamType(), ptStructure) << depth;
        ASSERT_EQ(level->CustomParams()->Count(), 2) << depth;
        EXPECT_EQ(level->CustomParams()->GetItem(0)->ParamCommand(), "lmx:LabelName");
        EXPECT_EQ(level->CustomParams()->GetItem(1)->ParamCommand(), "lmx:SubLabels");
        // The flag has to reach the nested array as well, since the next pass adds its element
        // there.
        EXPECT_TRUE(level->CustomParams()->GetItem(1)->ArrayRecursive());
    }
    // Each label prints its fields in brackets, and an array adds none of its own. The innermost
    // "[,]" is the fourth label: an empty name and an empty SubLabels.
    EXPECT_EQ(tags->GetDisplayText(), "[uuid:,L1,[L2,[L3,[,]]]]");
}

TEST(MacroParamCopies, CopiesAndValueTreesKeepTheirShape) {
    Model model;
    TMacroParam* src = model.Add("x:s", ptStructure);
    src->SetIsCondition(true);
    src->SetScript({"line"});
    TMacroParam* f = src->AddCustomParam("f", "x:f", etDefault, dtFloat, ptVariable, 1.5);
    f->AddValidValue("one", "", ptConstant, 1.0);
    src->SubParams()->AddParam("sub", "x:sub", etDefault, dtString, "x", ptVariable, "s");

    TMacroParam* copy = model.m->Params->AddObject();
    copy->CopyFrom(src);
    // A copy keeps the identity of its source, so a GUID alone does not tell the two apart.
    EXPECT_EQ(copy->GUID(), src->GUID());
    EXPECT_FALSE(copy->IsCondition()) << "conditions are not copied";
    // Sub-parameters stay behind, while the script and the structure fields, with their valid
    // values, come along.
    EXPECT_EQ(copy->SubParams()->Count(), 0);
    EXPECT_EQ(copy->Script(), std::vector<std::string>{"line"});
    ASSERT_EQ(copy->CustomParams()->Count(), 1);
    EXPECT_EQ(copy->CustomParams()->GetItem(0)->ValidValues()->Count(), 1);
    // A copied field must name the copy as its owner; if it still named the source, walking
    // upwards would end in the wrong tree.
    EXPECT_EQ(copy->CustomParams()->GetItem(0)->GetOwnerParam(), copy);
    // The condition parameter takes over the command of its parameter but starts with null
    // content.
    EXPECT_EQ(src->ConditionParam()->ParamCommand(), "x:s");
    EXPECT_TRUE(src->ConditionParam()->ParamContent().IsNull());

    // Values: known fields are filled, unknown ones copied; texts become numbers and dates.
    TMacroParam* read = model.Add("x:s", ptStructure);
    // "X:F" finds the field "x:f" because commands are compared without regard to case, and the
    // text becomes a number because that field is dtFloat. "x:g" has no counterpart and is
    // appended as it is.
    read->AddCustomParam("f", "X:F", etDefault, dtString, ptVariable, "-2.25");
    read->AddCustomParam("g", "x:g", etDefault, dtString, ptVariable, "new");
    copy->AssignValues(read);
    ASSERT_EQ(copy->CustomParams()->Count(), 2);
    EXPECT_EQ(copy->CustomParams()->GetItem(0)->ParamContent(), Variant(-2.25));
    EXPECT_EQ(copy->CustomParams()->GetItem(1)->ParamContent(), Variant("new"));
    // A text that cannot be read as a number throws here, whereas setting such content directly,
    // as in the display table above, keeps the text.
    read->CustomParams()->GetItem(0)->SetParamContent("abc");
    EXPECT_THROW(copy->AssignValues(read), EConvertError);

    // A bag read into a simple definition stays a bag and keeps its elements, without a notice.
    MessageScope messages;
    TMacroParam* simple = model.Add("photoshop:SupplementalCategories", ptVariable);
    TMacroParam* bag = model.Add("photoshop:SupplementalCategories", ptBag);
    bag->AddArrayElement("a");
    bag->AddArrayElement("b");
    simple->AssignValues(bag);
    EXPECT_EQ(simple->ParamType(), ptBag);
    EXPECT_EQ(simple->GetDisplayText(), "a,b");
    EXPECT_TRUE(messages.recorder.Requests.empty());

    TMacroParam* when = model.Add("xap:CreateDate", ptVariable, dtDateTime);
    TMacroParam* text = model.Add("xap:CreateDate", ptVariable, dtString, "2005-06-07T12:00:00");
    // The target's data type decides the conversion, so the text arrives as a date. It has no
    // offset and is read as local time, which makes the result the same in any time zone.
    when->AssignValues(text);
    EXPECT_TRUE(when->ParamContent().IsDate());
    EXPECT_EQ(Stamp(when->ParamContent().AsDateTime()), "2005-06-07 12:00:00.000");
}

TEST(MacroParamModel, DefaultsAndStoredProperties) {
    Model model;
    EXPECT_EQ(model.m->ModelName(), "My Workflow");
    TMacroParam* p = model.Add("c", ptVariable);
    // AddObject sets nothing, so this parameter shows the class's defaults. It also becomes the
    // second entry of the model file checked below.
    const TMacroParam* d = model.m->Params->AddObject();
    EXPECT_EQ(d->ParamType(), ptVariable);
    EXPECT_EQ(d->DataType(), dtString);
    EXPECT_EQ(d->EditType(), etDefault);
    EXPECT_EQ(d->ArrayElementParamType(), ptVariable);
    EXPECT_TRUE(d->ParamContent().IsNull());
    EXPECT_TRUE(d->ParamValue().IsNull());
    EXPECT_TRUE(d->IsEmpty());
    std::vector<std::string> names;
    // Names are compared in the order in which Own() lists them, so adding, renaming or moving a
    // property there means changing the expected list too.
    for (const TPropInfo* info : TMacroParam::StaticClass().Own()) names.push_back(info->name);
    const std::vector<std::string> expected{"ParamName",
                                            "ParamCommand",
                                            "ParamValue",
                                            "ParamType",
                                            "ParamContent",
                                            "Id",
                                            "Tag",
                                            "DataType",
                                            "EditType",
                                            "IsCondition",
                                            "IsEmpty",
                                            "ConditionParam",
                                            "FixedCondition",
                                            "ConditionType",
                                            "Description",
                                            "AllowConditional",
                                            "ArrayElementParamType",
                                            "ArrayElementEditType",
                                            "ArrayRecursive",
                                            "ParamPostFunctions",
                                            "SubParams",
                                            "CustomParams",
                                            "ArrayContent",
                                            "ValidValues",
                                            "Qualifiers",
                                            "Script"};
    EXPECT_EQ(names, expected);
    // A condition, a post function and a script survive a model file; emptiness is never stored.
    p->SetIsCondition(true);
    p->ConditionParam()->SetParamContent("cond");
    p->ParamPostFunctions()->AddObject()->SetFunctionName("post");
    p->SetScript({"a", "b"});
    const std::string text = model.m->GetAsText();
    // IsEmpty is in the property list above and still must not reach the text, since it follows
    // from the content.
    EXPECT_EQ(text.find("IsEmpty"), std::string::npos);
    // Reading into a second model ensures that what is checked came from the text and not from
    // objects left in the first.
    Model back;
    back.m->SetAsText(text);
    // Both parameters were stored, p first, so index 0 below is the one with the condition, the
    // post function and the script.
    ASSERT_EQ(back.m->Params->Count(), 2);
    const TMacroParam* r = back.m->Params->GetItem(0);
    ASSERT_TRUE(r->IsCondition());
    EXPECT_EQ(r->ConditionParam()->ParamContent(), Variant("cond"));
    ASSERT_EQ(r->ParamPostFunctions()->Count(), 1);
    EXPECT_EQ(r->ParamPostFunctions()->GetItem(0)->FunctionName(), "post");
    EXPECT_EQ(r->Script(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(MacroParamTypeName(ptAlternative), "alternatives");
    EXPECT_EQ(MacroParamDataTypeName(dtDateTime), "date/time");
    EXPECT_EQ(MacroParamEditTypeName(etFloatSpin), "float spin edit");
}

}  // namespace
}  // namespace vx
