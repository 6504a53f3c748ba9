/*
 * Publishes the fields of the option record to the object model and gives a new record the
 * defaults that need running code. StaticClass builds the property table once and ties each
 * property to its member in options.h. AfterConstruction then fills the values that depend on the
 * system or on other objects and creates the three sub-objects, which the destructor frees. A new
 * option therefore needs a member in the header and a registration here, and a sub-object also
 * needs its creation and release.
 */
#include "imaging/options.h"

#include "framework/file_functions.h"
#include "framework/public_unit.h"
#include "imaging/detail/field_props.h"
#include "imaging/settings_enums.h"

namespace vx {

// The names stand in the order of the enumerators in options.h; inserting one in only one of the
// two places would shift the names after it. The same holds for the three tables below.
const TEnumType& SlideShowEffectSettingType() {
    static const TEnumType t{"TSlideShowEffectSetting", {"teNone", "teOne", "teOneRandom", "teRandom"}};
    return t;
}
const TEnumType& SlideShowCaptionsTypeType() {
    static const TEnumType t{"TSlideShowCaptionsType",
                             {"ctCaption", "ctDescription", "ctCaptionDesc", "ctExif", "ctAll", "ctNone"}};
    return t;
}
const TEnumType& MeasurementSystemType() {
    static const TEnumType t{"TMeasurementSystem", {"msEnglish", "msMetric"}};
    return t;
}
const TEnumType& MouseScrollType() {
    static const TEnumType t{"TMouseScroll", {"sbZoom", "sbBrowse"}};
    return t;
}

namespace {
// Registers a list of strings through a pair of lambdas that capture the member pointer, so one
// helper serves all such lists. The getter returns a copy and the setter replaces the whole list.
template <class B>
void Lines(B& b, const char* name, std::vector<std::string> TOptions::*member) {
    b.Strings(
        name, [member](const TOptions& o) { return o.*member; },
        [member](TOptions& o, const std::vector<std::string>& v) { o.*member = v; });
}
// Registers a colour-profile settings object by its pointer. No setter is given, so the record
// keeps the object it created itself and the property cannot swap in another one that the
// destructor would then free.
template <class B>
void Lmx(B& b, const char* name, TLMXSettings* TOptions::*member) {
    b.template Obj<TLMXSettings>(
        name, [member](const TOptions& o) { return o.*member; }, nullptr, true);
}
}  // namespace

const TClassInfo& TOptions::StaticClass() {
    // Building and registering happen inside the initialiser of a static, so they run on the first
    // call only, and the reference stays valid for the callers.
    static const TClassInfo& info = [] {
        using T = TOptions;
        // The base class is fetched through its own StaticClass, which registers it before this
        // class if that has not happened yet.
        TClassBuilder<T> b("TOptions", &TXOMObject::StaticClass());
        VX_FIELD(b, Int, T, ThumbSize);
        VX_FIELD(b, Int, T, ThumbSpacing);
        VX_FIELD(b, Int, T, ThumbSpacingY);
        VX_FIELD(b, Int, T, InnerThumbSpacing);
        VX_FIELD(b, Int, T, MiniThumbSize);
        VX_FIELD(b, Int, T, JPGQuality);
        VX_FIELD(b, Int, T, JPGSaveQuality);
        VX_FIELD(b, Int, T, ThumbQuality);
        VX_FIELD(b, Bool, T, LeaveFootprint);
        VX_FIELD(b, Int, T, SlideShowSpeed);
        VX_FIELD(b, Bool, T, SlideShowTimeCritical);
        // Colours are registered as plain integers, so a system-colour reference such as clWindow
        // keeps its value instead of being resolved to a shade.
        VX_FIELD(b, Int, T, SlideShowBackground);
        VX_FIELD(b, Bool, T, SelectOnClick);
        VX_FIELD(b, Bool, T, OpenLastFile);
        VX_FIELD(b, Bool, T, CenterImage);
        VX_STR_FIELD(b, T, TempLoc);
        VX_STR_FIELD(b, T, PreferedFolder);
        VX_STR_FIELD(b, T, PreferedRoot);
        VX_FIELD(b, Bool, T, SlideShowLoop);
        VX_FIELD(b, Int, T, SlideShowEffect);
        // Enumerations pass their name table along, so the property knows the names as well as the
        // number.
        VX_ENUM_FIELD(b, TSlideShowEffectSetting, SlideShowEffectSettingType(), T, SlideShowEffectSetting);
        VX_FIELD(b, Bool, T, SlideShowCaptions);
        // The font follows the rule of the Lmx helper: reachable through its pointer, without a
        // setter.
        b.Obj<TPersistentFont>(
            "SlideShowCaptionsFont", [](const T& o) { return o.SlideShowCaptionsFont; }, nullptr, true);
        VX_FIELD(b, Int, T, SlideShowCaptionsColor);
        VX_ENUM_FIELD(b, TOffSetLocation, OffSetLocationType(), T, SlideShowCaptionsPosition);
        VX_ENUM_FIELD(b, TSlideShowCaptionsType, SlideShowCaptionsTypeType(), T, SlideShowCaptionsType);
        VX_FIELD(b, Bool, T, SlideShowCropToRatio);
        VX_FIELD(b, Int, T, ThumbBackColor);
        VX_FIELD(b, Int, T, ImageBackColor);
        VX_FIELD(b, Int, T, CollectionBackColor);
        VX_FIELD(b, Bool, T, ThumbShowCatalogInd);
        VX_FIELD(b, Bool, T, ThumbShowMenuInd);
        VX_FIELD(b, Bool, T, ThumbShowDateInd);
        VX_FIELD(b, Bool, T, ThumbShowSpeakerInd);
        VX_FIELD(b, Bool, T, ThumbShowPreviewInd);
        VX_FIELD(b, Bool, T, ThumbShowVersionInd);
        VX_FIELD(b, Bool, T, ThumbShowPreviewPaused);
        VX_FIELD(b, Bool, T, ThumbShowOnlineInd);
        VX_FIELD(b, Bool, T, ThumbCreateExifOrientated);
        VX_FIELD(b, Int, T, ThumbShape);
        VX_FIELD(b, Bool, T, ThumbShowInfoTip);
        VX_FIELD(b, Bool, T, ThumbSpotReading);
        VX_FIELD(b, Bool, T, ThumbBufferToCatalog);
        VX_FIELD(b, Bool, T, DeleteToTrashBin);
        VX_FIELD(b, Bool, T, ConfirmDelete);
        VX_FIELD(b, Bool, T, JPGHotReading);
        VX_FIELD(b, Int, T, ThumbShapeSelected);
        VX_FIELD(b, Bool, T, ThumbFrame);
        VX_STR_FIELD(b, T, PersonalName);
        VX_STR_FIELD(b, T, PersonalEMail);
        VX_STR_FIELD(b, T, PersonalWebSite);
        VX_STR_FIELD(b, T, PersonalCompany);
        VX_STR_FIELD(b, T, PersonalPhone);
        VX_STR_FIELD(b, T, PersonalAddress);
        // The property name is typed by hand here and must match the member beside it; a wrong
        // pairing of two lists would still compile, as they share one type.
        Lines(b, "PersonalNotes", &T::PersonalNotes);
        VX_ENUM_FIELD(b, TMeasurementSystem, MeasurementSystemType(), T, MeasurementSystem);
        VX_FIELD(b, Bool, T, UseAntiAliasing);
        VX_FIELD(b, Bool, T, CatalogShowBestStar);
        VX_FIELD(b, Bool, T, CatalogShowSubs);
        VX_FIELD(b, Bool, T, CatalogStoreAsIPTC);
        VX_FIELD(b, Bool, T, CatalogAutoStoreExif);
        VX_FIELD(b, Bool, T, CatalogAutoStoreIPTC);
        VX_FIELD(b, Bool, T, CatalogAutoStoreLabel);
        VX_FIELD(b, Bool, T, CatalogAutoStoreExt);
        VX_FIELD(b, Bool, T, CatalogAutoTimeline);
        Lines(b, "CatalogAutoExifList", &T::CatalogAutoExifList);
        Lines(b, "CatalogAutoIPTCList", &T::CatalogAutoIPTCList);
        Lines(b, "CatalogAutoLabelList", &T::CatalogAutoLabelList);
        Lines(b, "CatalogAutoExtList", &T::CatalogAutoExtList);
        VX_FIELD(b, Bool, T, CatalogShowCount);
        VX_FIELD(b, Bool, T, CatalogShowQualified);
        VX_FIELD(b, Bool, T, UseMAPI);
        VX_STR_FIELD(b, T, SMTPServerName);
        VX_FIELD(b, Int, T, SMTPPort);
        VX_FIELD(b, Bool, T, SMTPLogon);
        VX_STR_FIELD(b, T, SMTPUserName);
        // Registered through its two accessors because no member stands behind it. Keeping the
        // property means its name is still recognised when a record is read.
        b.Str("SMTPPassword", &T::SMTPPassword, &T::SetSMTPPassword);
        VX_FIELD(b, Bool, T, StoreAsIPTC);
        VX_ENUM_FIELD(b, TMouseScroll, MouseScrollType(), T, MouseScroll);
        VX_FIELD(b, Bool, T, UseMonitorLMX);
        Lmx(b, "LMXMonitorSettings", &T::LMXMonitorSettings);
        VX_FIELD(b, Bool, T, UsePrinterLMX);
        Lmx(b, "LMXPrinterSettings", &T::LMXPrinterSettings);
        Lines(b, "CatalogFolders", &T::CatalogFolders);
        Lines(b, "FavoriteFolders", &T::FavoriteFolders);
        VX_FIELD(b, Bool, T, FastRAWLoading);
        VX_FIELD(b, Int, T, RecursiveReadLevels);
        VX_STR_FIELD(b, T, SaveAsFileMask);
        VX_FIELD(b, Bool, T, SlideShowManual);
        VX_FIELD(b, Bool, T, ShowUpFolder);
        VX_FIELD(b, Int, T, MediumImageWidth);
        VX_FIELD(b, Bool, T, UseReadAhead);
        return std::cref(b.Register());
    }();
    return info;
}

// Runs after the member initialisers, so what is set here overrides the defaults in the header.
void TOptions::AfterConstruction() {
    TXOMObject::AfterConstruction();
    TempLoc = GetTempFolder();
    // Takes the list of known graphic extensions as it is at this moment; extensions added later
    // do not reach an existing record.
    CatalogAutoExtList = GraphicExtensions().Strings();
    // The test for null keeps an object that is already there from being replaced and leaked. The
    // four settings below are applied in either case.
    if (!SlideShowCaptionsFont) SlideShowCaptionsFont = Construct<TPersistentFont>();
    SlideShowCaptionsFont->SetName("Arial");
    SlideShowCaptionsFont->SetSize(10);
    SlideShowCaptionsFont->SetColor(clWhite);
    SlideShowCaptionsFont->SetStyle(fsBold);
    // The two settings objects are separate, so a change to the monitor's profile does not touch
    // the printer's.
    if (!LMXMonitorSettings) LMXMonitorSettings = Construct<TLMXSettings>();
    if (!LMXPrinterSettings) LMXPrinterSettings = Construct<TLMXSettings>();
}

// The record owns these three objects, so nothing else may free them. They are released in the
// reverse order of their creation.
TOptions::~TOptions() {
    FreeObject(LMXPrinterSettings);
    FreeObject(LMXMonitorSettings);
    FreeObject(SlideShowCaptionsFont);
}

}  // namespace vx
