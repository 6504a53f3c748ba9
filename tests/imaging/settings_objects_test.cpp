// Settings objects, effect objects and the user record: defaults, the setters' rules, and model files that
// give back every property under the names and in the order stored files use.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/xom_model.h"
#include "imaging/catalog_user.h"
#include "imaging/effect_objects.h"
#include "imaging/options.h"
#include "imaging/raw_settings.h"
#include "platform/graphics/graphic_registry.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

// Owns one object and hands it to FreeObject at the end of the scope, also when an ASSERT leaves
// the test early. It must not be copied: both copies would free the same pointer.
template <class T>
struct Freed {
    T* p;
    explicit Freed(T* obj) : p(obj) {}
    ~Freed() { FreeObject(p); }
    T* operator->() const { return p; }
};

// One model that carries an effect object, an option record and a user as owned sub-objects.
class THostModel : public TXOMModel {
public:
    VX_CLASS_INFO()
    explicit THostModel(TComponent* owner = nullptr) : TXOMModel(owner) {}
    // The three sub-objects belong to this model and are freed only here, so a test must not wrap
    // one of them in Freed as well.
    ~THostModel() override {
        FreeObject(Effect);
        FreeObject(Options);
        FreeObject(User);
    }
    // The constructor leaves the pointers null and this step fills them. Tests use them straight
    // after Construct, so they rely on it having run. The null checks keep a sub-object that is
    // already there, instead of leaking it.
    void AfterConstruction() override {
        TXOMModel::AfterConstruction();
        if (!Effect) Effect = Construct<TEffectObject>();
        if (!Options) Options = Construct<TOptions>();
        if (!User) User = Construct<TzqUser>();
    }
    TEffectObject* Effect = nullptr;
    TOptions* Options = nullptr;
    TzqUser* User = nullptr;
};

const TClassInfo& THostModel::StaticClass() {
    // The function-local static registers the class once, on first use. The property names become
    // prefixes in the text form, as in User.UserPassword, and StoredPasswordsAreReadAndDropped
    // searches for those keys.
    static const TClassInfo& info = TClassBuilder<THostModel>("THostModel", &TXOMModel::StaticClass())
                                        .Obj<TEffectObject>(
                                            "Effect", [](const THostModel& m) { return m.Effect; }, nullptr, true)
                                        .Obj<TOptions>(
                                            "Options", [](const THostModel& m) { return m.Options; }, nullptr, true)
                                        .Obj<TzqUser>(
                                            "User", [](const THostModel& m) { return m.User; }, nullptr, true)
                                        .Register();
    return info;
}

// Sets every writable stored property (owned sub-objects included) off its current value.
void Perturb(TObject& obj, int depth = 0) {
    // Counts skipped properties too, so each offset depends on the position in the class.
    // Neighbouring numbers get different offsets, which lets a comparison notice two values that
    // were swapped.
    int n = 0;
    for (const TPropInfo* p : obj.ClassType().All()) {
        ++n;
        if (!p->IsStored(obj)) continue;
        switch (p->kind) {
            case TTypeKind::tkInteger:
                // The third property of a class, holding 10, becomes 10 + 300 + 3 = 313. A setter
                // may still limit or round what it is given, so the result is not always this sum.
                // Properties without a setter are left alone.
                if (p->setOrd) p->setOrd(obj, p->getOrd(obj) + 300 + n);
                break;
            case TTypeKind::tkEnumeration:
                // Steps to the next name and wraps from the last to the first, so the value stays
                // valid: with three names, 2 becomes 0. The type's name count is needed for this,
                // hence the check on enumType.
                if (p->setOrd && p->enumType)
                    p->setOrd(obj, (p->getOrd(obj) + 1) % static_cast<int64_t>(p->enumType->names.size()));
                break;
            case TTypeKind::tkFloat:
                if (p->setFloat) p->setFloat(obj, p->getFloat(obj) + 1.5 + n);
                break;
            case TTypeKind::tkLString:
                // Putting the property's own name into the text makes a value that was loaded into
                // the wrong property visible.
                if (p->setStr) p->setStr(obj, "v " + p->name);
                break;
            case TTypeKind::tkClass:
                if (p->isStrings) {
                    if (p->setLines) p->setLines(obj, {"one " + p->name, "two"});
                } else if (TObject* sub = p->getObj(obj); sub && p->owned && depth < 4) {
                    // A level list starts without the wanted entries, and changing its published
                    // properties would add none, so two are put in by hand. Blue goes in before
                    // red, and red gets a negative level, so the file has to keep both order and
                    // sign. EveryPropertySurvivesAModelFile expects exactly these two.
                    if (auto* levels = dynamic_cast<TAutoLevelColorValues*>(sub)) {
                        SetLevel(levels, alcBlue, 40 + n);
                        SetLevel(levels, alcRed, -n);
                    } else {
                        Perturb(*sub, depth + 1);
                    }
                }
                break;
            default:
                break;
        }
    }
}

// Compares every published property of two objects of one class; returns the differing names.
void Compare(const TObject& a, const TObject& b, const std::string& prefix, std::vector<std::string>& diffs) {
    // The property list comes from a and its getters are applied to b as well, so both must be of
    // the same class. Whether a property counts is also decided by a alone, which makes the object
    // that was saved the natural first argument.
    for (const TPropInfo* p : a.ClassType().All()) {
        if (!p->IsStored(a)) continue;
        // The prefix grows with each level, so a difference deep inside reads like
        // User.Authorization.Catalog.Level.
        const std::string name = prefix + p->name;
        switch (p->kind) {
            case TTypeKind::tkInteger:
            case TTypeKind::tkEnumeration:
                if (p->getOrd(a) != p->getOrd(b)) diffs.push_back(name);
                break;
            case TTypeKind::tkFloat:
                // Exact on purpose: a stored number has to come back as the same value, not a
                // close one.
                if (p->getFloat(a) != p->getFloat(b)) diffs.push_back(name);
                break;
            case TTypeKind::tkLString:
                if (p->getStr(a) != p->getStr(b)) diffs.push_back(name);
                break;
            case TTypeKind::tkClass:
                if (p->isStrings) {
                    if (p->getLines(a) != p->getLines(b)) diffs.push_back(name);
                } else if (p->owned) {
                    TObject* sa = p->getObj(a);
                    TObject* sb = p->getObj(b);
                    // Collections are compared by count and then item by item, since their
                    // contents are not published properties that the plain recursion would reach.
                    if (auto* ca = dynamic_cast<TCollection*>(sa)) {
                        auto* cb = dynamic_cast<TCollection*>(sb);
                        if (!cb || ca->Count() != cb->Count()) {
                            diffs.push_back(name);
                            // Leaves the switch, not the loop over the properties. The items are
                            // skipped because an index valid in one list may lie past the end of
                            // the other, while the next property is still compared.
                            break;
                        }
                        for (int i = 0; i < ca->Count(); ++i)
                            Compare(*ca->Items(i), *cb->Items(i), name + "[" + std::to_string(i) + "].", diffs);
                    } else if (sa && sb) {
                        Compare(*sa, *sb, name + ".", diffs);
                    }
                }
                break;
            default:
                break;
        }
    }
}

std::vector<std::string> OwnNames(const TClassInfo& info) {
    // Keeps the order in which the class lists its properties, because the test below compares
    // whole lists: a property that is moved, renamed, added or removed makes it fail.
    std::vector<std::string> names;
    for (const TPropInfo* p : info.Own()) names.push_back(p->name);
    return names;
}

// The names are part of the file format, so odd spellings such as NoTransForm, PreferedFolder and
// _EffectName have to stay exactly as they are. Tidying one up would cut the link to values
// already stored under it.
TEST(SettingsObjects, PublishedNamesFollowTheStoredOrder) {
    using V = std::vector<std::string>;
    EXPECT_EQ(OwnNames(TResizeSettings::StaticClass()),
              (V{"Width", "Height", "Resolution", "Proportional", "ProportionalSetting", "EnlargeSmallImages",
                 "MaintainRatio", "Interpolated", "Filter", "Format"}));
    EXPECT_EQ(OwnNames(TSaveSettings::StaticClass()),
              (V{"OutputFormat", "JPGSaveQuality", "JPGProgressive", "JPGKeepExif", "JPGKeepIPTC", "UseICM",
                 "ICMSettings", "FileName", "AllowOverwrite", "TifCompression"}));
    EXPECT_EQ(OwnNames(TLMXSettings::StaticClass()),
              (V{"SourceLMXFile", "TargetLMXFile", "Intent", "WBCompensation", "NoTransForm", "Precalculation",
                 "InputFormat", "OutputFormat", "AutoInputProfile"}));
    EXPECT_EQ(OwnNames(TRenameSettings::StaticClass()), (V{"Mask", "Unique", "NumberOffset", "NumberLength"}));
    EXPECT_EQ(OwnNames(TRedateSettings::StaticClass()),
              (V{"ChangeFileDate", "ChangeExifDate", "FileDate", "FileTime", "FileTimeAlso", "FileDateAsExif",
                 "ExifChangeStyle", "ExifDateTime", "ExifShiftDays", "ExifShiftHours", "ExifShiftMinutes",
                 "ExifShiftSeconds"}));
    EXPECT_EQ(OwnNames(TRawSettings::StaticClass()),
              (V{"AhdInterpolation", "QuickInterpolation", "HalfSize", "AutoWB", "CustomWB", "Gamma", "Brightness",
                 "RedScale", "GreenScale", "BlueScale", "ICMSettings", "ColorBalance", "AfterBrightness", "UseLevels",
                 "LevelsColors", "LevelsValue", "ReduceColorBleeding", "ColorBleedingValue", "ColorBleedingColor"}));
    EXPECT_EQ(OwnNames(TzqUser::StaticClass()),
              (V{"UserName", "UserPassword", "FullUserName", "DefaultShare", "Authorization"}));
    EXPECT_EQ(OwnNames(TUserAuthorization::StaticClass()), (V{"Catalog", "User", "Image"}));
    EXPECT_EQ(OwnNames(TAutoLevelColorValue::StaticClass()), (V{"Color", "Level"}));
    EXPECT_EQ(OwnNames(TEffectObject::StaticClass()),
              (V{"Effect", "EffectValue", "EffectValue2", "EffectBoolValue", "EffectStrValue", "AutoLevelColors",
                 "ResizeSettings", "EffectFrameDesign", "SaveSettings", "RenameSettings", "RedateSettings",
                 "Properties", "LMXSettings", "_EffectName", "Color", "WindDirection"}));
    const V options{"ThumbSize",
                    "ThumbSpacing",
                    "ThumbSpacingY",
                    "InnerThumbSpacing",
                    "MiniThumbSize",
                    "JPGQuality",
                    "JPGSaveQuality",
                    "ThumbQuality",
                    "LeaveFootprint",
                    "SlideShowSpeed",
                    "SlideShowTimeCritical",
                    "SlideShowBackground",
                    "SelectOnClick",
                    "OpenLastFile",
                    "CenterImage",
                    "TempLoc",
                    "PreferedFolder",
                    "PreferedRoot",
                    "SlideShowLoop",
                    "SlideShowEffect",
                    "SlideShowEffectSetting",
                    "SlideShowCaptions",
                    "SlideShowCaptionsFont",
                    "SlideShowCaptionsColor",
                    "SlideShowCaptionsPosition",
                    "SlideShowCaptionsType",
                    "SlideShowCropToRatio",
                    "ThumbBackColor",
                    "ImageBackColor",
                    "CollectionBackColor",
                    "ThumbShowCatalogInd",
                    "ThumbShowMenuInd",
                    "ThumbShowDateInd",
                    "ThumbShowSpeakerInd",
                    "ThumbShowPreviewInd",
                    "ThumbShowVersionInd",
                    "ThumbShowPreviewPaused",
                    "ThumbShowOnlineInd",
                    "ThumbCreateExifOrientated",
                    "ThumbShape",
                    "ThumbShowInfoTip",
                    "ThumbSpotReading",
                    "ThumbBufferToCatalog",
                    "DeleteToTrashBin",
                    "ConfirmDelete",
                    "JPGHotReading",
                    "ThumbShapeSelected",
                    "ThumbFrame",
                    "PersonalName",
                    "PersonalEMail",
                    "PersonalWebSite",
                    "PersonalCompany",
                    "PersonalPhone",
                    "PersonalAddress",
                    "PersonalNotes",
                    "MeasurementSystem",
                    "UseAntiAliasing",
                    "CatalogShowBestStar",
                    "CatalogShowSubs",
                    "CatalogStoreAsIPTC",
                    "CatalogAutoStoreExif",
                    "CatalogAutoStoreIPTC",
                    "CatalogAutoStoreLabel",
                    "CatalogAutoStoreExt",
                    "CatalogAutoTimeline",
                    "CatalogAutoExifList",
                    "CatalogAutoIPTCList",
                    "CatalogAutoLabelList",
                    "CatalogAutoExtList",
                    "CatalogShowCount",
                    "CatalogShowQualified",
                    "UseMAPI",
                    "SMTPServerName",
                    "SMTPPort",
                    "SMTPLogon",
                    "SMTPUserName",
                    "SMTPPassword",
                    "StoreAsIPTC",
                    "MouseScroll",
                    "UseMonitorLMX",
                    "LMXMonitorSettings",
                    "UsePrinterLMX",
                    "LMXPrinterSettings",
                    "CatalogFolders",
                    "FavoriteFolders",
                    "FastRAWLoading",
                    "RecursiveReadLevels",
                    "SaveAsFileMask",
                    "SlideShowManual",
                    "ShowUpFolder",
                    "MediumImageWidth",
                    "UseReadAhead"};
    // Checks the list typed above, not the class. A forgotten comma would silently join two
    // neighbouring strings into one name and lower the count.
    EXPECT_EQ(options.size(), 92u);
    EXPECT_EQ(OwnNames(TOptions::StaticClass()), options);
}

TEST(SettingsObjects, EveryPropertySurvivesAModelFile) {
    // Both forms of the file are tried, and the reader has to be given the same flag as the
    // writer.
    for (bool compressed : {false, true}) {
        Freed<THostModel> m(Construct<THostModel>());
        Perturb(*m.p);
        // Values the generic change cannot reach or the setters refuse.
        m->User->Authorization->Catalog->SetLevel(300);
        m->User->Authorization->Image->SetLevel(0);
        // Goes through the setters, after Perturb, so that these values replace the generic ones.
        m->User->SetDefaultShare("//share/photos");
        // Also turns OutputFormat into .TIF, so the format and the name agree when the file is
        // loaded and the name's setter runs again.
        m->Effect->SaveSettings->SetFileName("out/a.tif");
        ASSERT_EQ(m->Effect->Effect(), efBrightness);
        {
            // The round trip below means something only when the values are off their defaults.
            Freed<THostModel> fresh(Construct<THostModel>());
            std::vector<std::string> changed;
            // Compares with an untouched object, so differences are wanted here. Without this
            // check, a Perturb that changed nothing would let the round trip pass on defaults
            // alone.
            Compare(*m.p, *fresh.p, "", changed);
            EXPECT_GT(changed.size(), 290u);
        }

        TMemoryStream file;
        m->SaveModelToStream(file, compressed);
        // Writing leaves the position at the end of the stream, so it must be rewound or the load
        // would find nothing to read.
        file.SetPosition(0);
        Freed<THostModel> back(Construct<THostModel>());
        back->LoadModelFromStream(file, compressed);

        std::vector<std::string> diffs;
        // The saved object comes first, because Compare takes its list of stored properties from
        // the first argument.
        Compare(*m.p, *back.p, "", diffs);
        EXPECT_TRUE(diffs.empty()) << ::testing::PrintToString(diffs);
        // Compare only shows that both sides agree. These checks name the expected values, so a
        // level that was already wrong before saving is noticed too.
        EXPECT_EQ(back->User->Authorization->Catalog->Level(), 300);
        EXPECT_EQ(back->User->Authorization->Image->Level(), 0);
        EXPECT_EQ(back->Effect->SaveSettings->OutputFormat, ".TIF");
        EXPECT_EQ(back->Options->SlideShowCaptionsFont->Name(), m->Options->SlideShowCaptionsFont->Name());
        // Two entries, the blue and the red one from Perturb: the load must neither lose nor
        // double an entry. The assert comes before the lookups below, which dereference their
        // result.
        ASSERT_EQ(back->Effect->AutoLevelColors->Count(), 2);
        EXPECT_EQ(FindLevel(back->Effect->AutoLevelColors, alcRed)->Level,
                  FindLevel(m->Effect->AutoLevelColors, alcRed)->Level);
    }
}

TEST(SettingsObjects, RawSettingsSurviveTheirSidecar) {
    testing::TempDir dir;
    const std::string sidecar = dir.file("IMG_0001.CR2.ZQRAW");
    Freed<TRawSettingsModel> m(Construct<TRawSettingsModel>());
    Perturb(*m->Settings);
    // 0.45 has no exact binary form, so the file must keep enough precision to give back the very
    // same float. The comparison at the end is exact.
    m->Settings->Gamma = 0.45f;
    m->SaveModelToFile(sidecar, true);
    // A successful save has to leave the model without unsaved changes.
    ASSERT_FALSE(m->Modified());

    Freed<TRawSettingsModel> back(Construct<TRawSettingsModel>());
    back->LoadModelFromFile(sidecar, true);
    std::vector<std::string> diffs;
    Compare(*m->Settings, *back->Settings, "", diffs);
    EXPECT_TRUE(diffs.empty()) << ::testing::PrintToString(diffs);
    EXPECT_EQ(back->Settings->Gamma, 0.45f);
    // Keeps a copy of the sidecar outside the temporary directory when the variable names a path.
    // copy_file throws if that path already exists, so an old copy has to be removed first.
    if (const char* out = std::getenv("VX_WRITE_RAW_SIDECAR")) std::filesystem::copy_file(sidecar, out);
}

TEST(SettingsObjects, NewObjectsHoldTheirDefaults) {
    Freed<TSaveSettings> save(Construct<TSaveSettings>());
    EXPECT_EQ(save->OutputFormat, ".JPG");
    EXPECT_EQ(save->JPGSaveQuality, 98);
    EXPECT_TRUE(save->JPGKeepExif && save->JPGKeepIPTC);
    EXPECT_EQ(save->TifCompression, tcLZW);
    EXPECT_EQ(save->FileName(), "");
    EXPECT_EQ(save->SecondFileName, "");

    Freed<TResizeSettings> resize(Construct<TResizeSettings>());
    // These three differ from the defaults, so the checks below prove that SetDefaults writes the
    // fields, rather than that they were never touched.
    resize->Width = -2;
    resize->Filter = ifBSpline;
    resize->MaintainRatio = true;
    resize->SetDefaults();
    EXPECT_EQ(resize->Width, 640);
    EXPECT_EQ(resize->Height, 480);
    EXPECT_EQ(resize->Resolution, 96.0);
    EXPECT_EQ(resize->Filter, ifLanczos3);
    EXPECT_FALSE(resize->MaintainRatio);
    EXPECT_TRUE(resize->Proportional && resize->EnlargeSmallImages);

    // The two clock readings enclose the construction, so the test can check the time without
    // knowing it.
    const TDateTime before = Now();
    Freed<TRedateSettings> redate(Construct<TRedateSettings>());
    const TDateTime after = Now();
    EXPECT_EQ(redate->FileDate, DateOf(redate->ExifDateTime));
    // Date and time of day must come from the same clock reading as ExifDateTime. With separate
    // readings the sum would be slightly off, and around midnight by a whole day.
    EXPECT_EQ(redate->FileDate + redate->FileTime, redate->ExifDateTime);
    EXPECT_GE(redate->ExifDateTime, before);
    EXPECT_LE(redate->ExifDateTime, after);
    EXPECT_EQ(redate->ExifChangeStyle, csShifted);

    Freed<TRawSettings> raw(Construct<TRawSettings>());
    EXPECT_EQ(raw->Gamma, 0.7f);
    EXPECT_EQ(raw->ColorBleedingColor, -1);
    // Three entries are there from the start, with blue at index 2, whereas LevelsColors begins
    // empty. The assert protects the GetItem call that follows.
    ASSERT_EQ(raw->ColorBalance->Count(), 3);
    EXPECT_EQ(raw->ColorBalance->GetItem(2)->Color, alcBlue);
    EXPECT_EQ(raw->LevelsColors->Count(), 0);

    Freed<TOptions> options(Construct<TOptions>());
    EXPECT_EQ(options->SlideShowCaptionsColor, 0x800000);
    EXPECT_EQ(options->ThumbBackColor, RGB(234, 234, 234));
    EXPECT_EQ(options->SlideShowCaptionsFont->Size(), 10);
    EXPECT_EQ(options->SlideShowCaptionsFont->Color(), clWhite);
    EXPECT_EQ(options->SlideShowCaptionsFont->Style(), unsigned(fsBold));
    EXPECT_EQ(options->CatalogAutoExifList, (std::vector<std::string>{"Model", "ISOSpeedRatings"}));
    // The folder depends on the machine, so only its presence can be checked.
    EXPECT_FALSE(options->TempLoc.empty());

    Freed<TzqUser> user(Construct<TzqUser>());
    EXPECT_EQ(user->UserPassword(), "");
    // A new user starts at 100, one step below the 200 from which CanEdit turns true in
    // LevelsAreKeptAsBits.
    EXPECT_EQ(user->Authorization->Catalog->Level(), 100);
    EXPECT_FALSE(user->Authorization->Catalog->CanEdit());
}

TEST(SaveSettings, FileNameSetsTheOutputFormat) {
    // A usable extension becomes the format in upper case and the name is kept. A load-only
    // extension falls back to .JPG, and the stored name is rewritten to match. A name that begins
    // with a % mask or has no extension leaves both as they were, even when the mask ends in a
    // load-only extension.
    struct Case {
        const char* name;
        const char* format;
        const char* stored;
    } cases[] = {
        {"a.tif", ".TIF", "a.tif"},
        {"/out/b.png", ".PNG", "/out/b.png"},
        {"a.nef", ".JPG", "a.JPG"},  // a RAW format is read only
        {"c.PSD", ".JPG", "c.JPG"},  // so is Photoshop
        {"%FileName.nef", ".BMP", "%FileName.nef"},
        {"noextension", ".BMP", "noextension"},
    };
    // Has to happen before the names are set, because the setter's answer depends on it. Nothing
    // here takes the extensions back, so they may remain in force for tests that run later in the
    // same process.
    AddLoadOnlyExtension(".NEF");
    AddLoadOnlyExtension(".PSD");
    for (const Case& c : cases) {
        Freed<TSaveSettings> s(Construct<TSaveSettings>());
        // The default .JPG is also what load-only names end up with. Starting from .BMP separates
        // a format that was set to .JPG from one that was left alone.
        s->OutputFormat = ".BMP";
        s->SetFileName(c.name);
        EXPECT_EQ(s->OutputFormat, c.format) << c.name;
        EXPECT_EQ(s->FileName(), c.stored) << c.name;
    }
}

TEST(RenameSettings, NumberOffsetStartsAtOne) {
    Freed<TRenameSettings> s(Construct<TRenameSettings>());
    // Anything below 1 is stored as 1, and other values are kept. The first element spells out
    // std::pair, which gives the type to the bare braces after it.
    for (auto [given, stored] : {std::pair{0, 1}, {-5, 1}, {1, 1}, {7, 7}}) {
        s->SetNumberOffset(given);
        EXPECT_EQ(s->NumberOffset(), stored) << given;
    }
}

TEST(AuthorizationItem, LevelsAreKeptAsBits) {
    Freed<TAuthorizationItem> item(Construct<TAuthorizationItem>());
    // Levels move in steps of 100: a written value is rounded down to its step, capped at 400 and
    // never below 0, so 250 reads as 200 and 5000 as 400. Editing is allowed from 200 upwards.
    struct Case {
        int written, read;
        bool canEdit;
    } cases[] = {{0, 0, false},    {99, 0, false},    {100, 100, false}, {199, 100, false},
                 {200, 200, true}, {250, 200, true},  {300, 300, true},  {399, 300, true},
                 {400, 400, true}, {5000, 400, true}, {-1, 0, false}};
    for (const Case& c : cases) {
        // The same item serves all cases, so a lower level must also clear what a higher one had
        // set: -1 comes right after 5000 and has to read as 0.
        item->SetLevel(c.written);
        EXPECT_EQ(item->Level(), c.read) << c.written;
        EXPECT_EQ(item->CanEdit(), c.canEdit) << c.written;
    }
}

// An old file may still carry a user's or the mail server's password: it loads, and is not written again.
TEST(SettingsObjects, StoredPasswordsAreReadAndDropped) {
    Freed<THostModel> m(Construct<THostModel>());
    std::string text = m->GetAsText();
    // Finds the line of the key and inserts the new one right after it, so the reader meets the
    // key twice and the later line carries the password. The ASSERT inside the lambda leaves only
    // the lambda; the test itself would go on.
    auto insertAfter = [&text](const std::string& key, const std::string& line) {
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        const size_t end = text.find('\n', at);
        text.insert(end + 1, line);
    };
    insertAfter("User.UserPassword", "  User.UserPassword = 'hunter2'\n");
    insertAfter("Options.SMTPPassword", "  Options.SMTPPassword = 's3cret'\n");
    // Without this, a failed insertion would let the checks for an absent password pass for the
    // wrong reason.
    ASSERT_NE(text.find("hunter2"), std::string::npos);

    Freed<THostModel> back(Construct<THostModel>());
    // The keys must still be known to the reader: a file that holds a password has to load, with
    // the value discarded.
    ASSERT_NO_THROW(back->SetAsText(text));
    EXPECT_EQ(back->User->UserPassword(), "");
    const std::string written = back->GetAsText();
    EXPECT_EQ(written.find("hunter2"), std::string::npos);
    EXPECT_EQ(written.find("s3cret"), std::string::npos);
    // The properties stay in the file as empty strings. That keeps the stored list of names
    // complete, as PublishedNamesFollowTheStoredOrder requires.
    EXPECT_NE(written.find("UserPassword = ''"), std::string::npos);
    EXPECT_NE(written.find("SMTPPassword = ''"), std::string::npos);
}

TEST(LevelList, FindAndSetLevels) {
    Freed<TAutoLevelColorValues> list(Construct<TAutoLevelColorValues>());
    EXPECT_EQ(FindLevel(list.p, alcGreen), nullptr);
    SetLevel(list.p, alcGreen, 30);
    SetLevel(list.p, alcRed, 10);
    // Setting a colour that is already listed changes its entry in place. The list therefore stays
    // at two entries, and green keeps index 0 although it was set last.
    SetLevel(list.p, alcGreen, 35);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->GetItem(0)->Color, alcGreen);
    EXPECT_EQ(FindLevel(list.p, alcGreen)->Level, 35);
    EXPECT_EQ(FindLevel(list.p, alcRed)->Level, 10);
    EXPECT_EQ(FindLevel(list.p, alcBlue), nullptr);
    // A missing list is treated like a list without that colour, so callers may look up a level
    // without checking the list first.
    EXPECT_EQ(FindLevel(nullptr, alcRed), nullptr);
}

}  // namespace
}  // namespace vx
