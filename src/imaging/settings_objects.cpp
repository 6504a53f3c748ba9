/*
 * Registers the stored fields of the resize, save, rename and re-date settings, so that they can
 * be read and written by name. Each StaticClass builds its class description once, on first use,
 * and returns the same object afterwards. Defaults come from the member initialisers, and
 * AfterConstruction adds what those cannot give: the owned colour profile object and the current
 * date and time. Two properties go through setters, which keep related or out-of-range values in
 * order.
 */
#include "imaging/settings_objects.h"

#include "imaging/detail/field_props.h"
#include "imaging/settings_enums.h"
#include "platform/graphics/graphic_registry.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"

namespace vx {

const TEnumType& ResizeSideType() {
    static const TEnumType t{"TResizeSide", {"rsAuto", "rsWidth", "rsHeight"}};
    return t;
}
const TEnumType& DateChangeStyleType() {
    static const TEnumType t{"TDateChangeStyle", {"csSingle", "csShifted"}};
    return t;
}

// --- resize

const TClassInfo& TResizeSettings::StaticClass() {
    // The lambda runs once, under the thread-safe initialisation of a local static. It returns
    // std::cref because a plain auto return would drop the reference and copy the class
    // description; the other builders below do the same.
    static const TClassInfo& info = [] {
        using T = TResizeSettings;
        TClassBuilder<T> b("TResizeSettings", &TXOMObject::StaticClass());
        VX_FIELD(b, Int, T, Width);
        VX_FIELD(b, Int, T, Height);
        VX_FIELD(b, Float, T, Resolution);
        VX_FIELD(b, Bool, T, Proportional);
        VX_ENUM_FIELD(b, TResizeSide, ResizeSideType(), T, ProportionalSetting);
        VX_FIELD(b, Bool, T, EnlargeSmallImages);
        VX_FIELD(b, Bool, T, MaintainRatio);
        VX_FIELD(b, Bool, T, Interpolated);
        VX_ENUM_FIELD(b, TInterpolationFilter, InterpolationFilterType(), T, Filter);
        VX_ENUM_FIELD(b, TImageFormat, ImageFormatType(), T, Format);
        return std::cref(b.Register());
    }();
    return info;
}

void TResizeSettings::AfterConstruction() {
    TXOMObject::AfterConstruction();
    SetDefaults();
}

// Repeats the member initialisers of the header so that an existing object can be reset too; a
// default changed in one place must be changed in the other.
void TResizeSettings::SetDefaults() {
    Width = 640;
    Height = 480;
    Resolution = 96.0;
    Proportional = true;
    ProportionalSetting = rsAuto;
    EnlargeSmallImages = true;
    MaintainRatio = false;
    Interpolated = false;
    Filter = ifLanczos3;
    Format = ifTrueColor;
}

// --- save

const TClassInfo& TSaveSettings::StaticClass() {
    static const TClassInfo& info = [] {
        using T = TSaveSettings;
        TClassBuilder<T> b("TSaveSettings", &TXOMObject::StaticClass());
        VX_STR_FIELD(b, T, OutputFormat);
        VX_FIELD(b, Int, T, JPGSaveQuality);
        VX_FIELD(b, Bool, T, JPGProgressive);
        VX_FIELD(b, Bool, T, JPGKeepExif);
        VX_FIELD(b, Bool, T, JPGKeepIPTC);
        VX_FIELD(b, Bool, T, UseICM);
        // Registered with no setter: the nested object belongs to this one, and its pointer is not
        // replaced through the property.
        b.Obj<TLMXSettings>(
            "ICMSettings", [](const T& s) { return s.ICMSettings; }, nullptr, true);
        // Goes through SetFileName, so assigning the property can also change OutputFormat.
        b.Str("FileName", &T::FileName, &T::SetFileName);
        VX_FIELD(b, Bool, T, AllowOverwrite);
        VX_ENUM_FIELD(b, TTiffCompression, TiffCompressionType(), T, TifCompression);
        return std::cref(b.Register());
    }();
    return info;
}

void TSaveSettings::AfterConstruction() {
    TXOMObject::AfterConstruction();
    // Created only when still null, so an object already held is neither leaked nor replaced.
    if (!ICMSettings) ICMSettings = Construct<TLMXSettings>();
}

TSaveSettings::~TSaveSettings() {
    FreeObject(ICMSettings);
}

// With a writable format, "a.png" keeps its name and sets OutputFormat to ".PNG". If the format
// cannot be written, the name becomes "a.JPG" and OutputFormat ".JPG".
void TSaveSettings::SetFileName(const std::string& value) {
    fileName_ = value;
    // A name with "%" is a template whose final extension is not known yet, so OutputFormat keeps
    // its value.
    if (value.find('%') != std::string::npos) return;
    const std::string ext = ExtractFileExt(value);
    if (ext.empty()) return;
    OutputFormat = UpperCase(ext);
    // The extension already carries its dot, so the query has the form "*.PNG".
    if (!IsWritableImageFormat("*" + OutputFormat)) {
        OutputFormat = ".JPG";
        fileName_ = ChangeFileExt(fileName_, ".JPG");
    }
}

// --- rename

const TClassInfo& TRenameSettings::StaticClass() {
    static const TClassInfo& info = [] {
        using T = TRenameSettings;
        TClassBuilder<T> b("TRenameSettings", &TXOMObject::StaticClass());
        VX_STR_FIELD(b, T, Mask);
        VX_FIELD(b, Bool, T, Unique);
        // The setter raises anything below 1 to 1, so a stored 0 or -5 reads back as 1.
        b.Int("NumberOffset", &T::NumberOffset, &T::SetNumberOffset);
        VX_FIELD(b, Int, T, NumberLength);
        return std::cref(b.Register());
    }();
    return info;
}

// --- redate

const TClassInfo& TRedateSettings::StaticClass() {
    static const TClassInfo& info = [] {
        using T = TRedateSettings;
        TClassBuilder<T> b("TRedateSettings", &TXOMObject::StaticClass());
        VX_FIELD(b, Bool, T, ChangeFileDate);
        VX_FIELD(b, Bool, T, ChangeExifDate);
        VX_FIELD(b, DateTime, T, FileDate);
        VX_FIELD(b, DateTime, T, FileTime);
        VX_FIELD(b, Bool, T, FileTimeAlso);
        VX_FIELD(b, Bool, T, FileDateAsExif);
        VX_ENUM_FIELD(b, TDateChangeStyle, DateChangeStyleType(), T, ExifChangeStyle);
        VX_FIELD(b, DateTime, T, ExifDateTime);
        VX_FIELD(b, Int, T, ExifShiftDays);
        VX_FIELD(b, Int, T, ExifShiftHours);
        VX_FIELD(b, Int, T, ExifShiftMinutes);
        VX_FIELD(b, Int, T, ExifShiftSeconds);
        return std::cref(b.Register());
    }();
    return info;
}

void TRedateSettings::AfterConstruction() {
    TXOMObject::AfterConstruction();
    // The clock is read once, so the three fields describe one instant; separate reads around
    // midnight could pair the old date with the new time.
    const TDateTime now = Now();
    FileDate = DateOf(now);
    FileTime = TimeOf(now);
    ExifDateTime = now;
}

}  // namespace vx
