/*
 * Converts a picture from one ICC profile to another through LittleCMS, and copies an embedded
 * profile out of an image file. Apply checks names and formats first, then opens both profiles in
 * a context of its own, builds one transform and runs it row by row over a 24-bit copy. The
 * picture is replaced only at the end, so a failure on the way leaves its pixels alone. Library
 * messages are collected in the context object and become part of the exception text.
 */
#include "imaging/lmx_transform.h"

#include <lcms2.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "imaging/detail/work_bitmap.h"
#include "metadata/tif.h"
#include "platform/rtl/stream.h"

namespace vx {

namespace {

// Indexed by the value of TLMXFormat, so the entries must keep the order of that enumeration.
constexpr cmsUInt32Number kFormats[] = {TYPE_BGR_8, TYPE_RGB_8, TYPE_GRAY_8, TYPE_CMY_8, TYPE_CMYK_8, TYPE_KYMC_8};

// Uses the overload with an error code, so a missing or unreadable path gives false instead of an
// exception.
bool IsRegularFile(const std::string& name) {
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec) && !ec;
}

// The rows hold three bytes per pixel. A one-byte or four-byte format would make LittleCMS step
// through them at the wrong width, and a four-byte one would run past their end.
cmsUInt32Number PixelType(TLMXFormat format) {
    if (format != ifBGR8 && format != ifRGB8 && format != ifCMY8)
        throw EEnvisionError("Colour profile conversion does not support the pixel format " +
                             LMXFormatType().NameOf(format));
    return kFormats[format];
}

// One LittleCMS context per conversion; its errors are collected for our exception.
class TCmsContext {
public:
    // The object passes itself as the context's user data, which is how Log finds it again;
    // copying is disabled because that pointer and the context belong to one object.
    TCmsContext() : context_(cmsCreateContext(nullptr, this)) {
        if (!context_) throw EEnvisionError("Colour management is not available");
        cmsSetLogErrorHandlerTHR(context_, &TCmsContext::Log);
    }
    ~TCmsContext() { cmsDeleteContext(context_); }
    TCmsContext(const TCmsContext&) = delete;
    TCmsContext& operator=(const TCmsContext&) = delete;

    cmsContext Get() const { return context_; }
    // The last message LittleCMS gave, or a plain one.
    std::string Message(const char* fallback) const { return message_.empty() ? fallback : message_; }

private:
    // Called by LittleCMS from C code, so it only stores the text and leaves raising to the
    // caller. A later message replaces an earlier one.
    static void Log(cmsContext context, cmsUInt32Number, const char* text) {
        if (auto* self = static_cast<TCmsContext*>(cmsGetContextUserData(context)); self && text) self->message_ = text;
    }
    cmsContext context_;
    std::string message_;
};

// unique_ptr calls a deleter only for a non-null pointer, so a profile that failed to open is not
// closed.
struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using TProfile = std::unique_ptr<void, ProfileCloser>;
struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};

}  // namespace

uint32_t TLMXTransform::ConversionFlags() const {
    uint32_t flags = 0;
    // WBCompensation selects LittleCMS's black point compensation.
    if (WBCompensation) flags |= cmsFLAGS_BLACKPOINTCOMPENSATION;
    if (NoTransForm) flags |= cmsFLAGS_NULLTRANSFORM;
    switch (Precalculation) {
        case pcNone:
            flags |= cmsFLAGS_NOOPTIMIZE;
            break;
        case pcHighRes:
            flags |= cmsFLAGS_HIGHRESPRECALC;
            break;
        case pcLowRes:
            flags |= cmsFLAGS_LOWRESPRECALC;
            break;
        // Normal precalculation is the library's default and needs no flag.
        case pcNormal:
            break;
    }
    return flags;
}

void TLMXTransform::Apply(TDibGraphic& picture) {
    // Profile data in memory takes precedence; the checks on SourceProfile are then skipped,
    // including the comparison with the target path.
    const bool fromMemory = !SourceProfileData.empty();
    if (TargetProfile.empty() || (!fromMemory && SourceProfile.empty()) || picture.Empty()) return;
    // Two names are one profile only when they are the same path.
    if (!fromMemory && SourceProfile == TargetProfile) return;
    if (!IsRegularFile(TargetProfile) || (!fromMemory && !IsRegularFile(SourceProfile))) return;
    // Both formats are checked before progress starts and before a profile is opened, so an
    // unsupported one raises early.
    const cmsUInt32Number inType = PixelType(InputFormat);
    const cmsUInt32Number outType = PixelType(OutputFormat);
    BeginProgress();

    // Declared before the profiles and the transform, so it is destroyed after them; they were
    // created in this context and its error handler has to last as long as they do.
    TCmsContext cms;
    const std::string sourceName = fromMemory ? std::string("embedded profile") : SourceProfile;
    TProfile source(fromMemory ? cmsOpenProfileFromMemTHR(cms.Get(), SourceProfileData.data(),
                                                          static_cast<cmsUInt32Number>(SourceProfileData.size()))
                               : cmsOpenProfileFromFileTHR(cms.Get(), SourceProfile.c_str(), "r"));
    if (!source)
        throw EEnvisionError("Cannot open the colour profile \"" + sourceName +
                             "\": " + cms.Message("not a valid profile"));
    TProfile target(cmsOpenProfileFromFileTHR(cms.Get(), TargetProfile.c_str(), "r"));
    if (!target)
        throw EEnvisionError("Cannot open the colour profile \"" + TargetProfile +
                             "\": " + cms.Message("not a valid profile"));
    std::unique_ptr<void, TransformDeleter> transform(
        cmsCreateTransformTHR(cms.Get(), source.get(), inType, target.get(), outType,
                              static_cast<cmsUInt32Number>(Intent), ConversionFlags()));
    if (!transform)
        throw EEnvisionError("Cannot convert from the colour profile \"" + sourceName + "\" to \"" + TargetProfile +
                             "\": " + cms.Message("the profiles do not fit the pixel formats"));

    TDibGraphic copy;
    // The conversion reads 24-bit rows whatever the format of the picture, matching the three-byte
    // formats that PixelType lets through.
    detail::MakeTrueColorCopy(picture, copy);
    TDibGraphic result;
    result.NewImage(copy.Width(), copy.Height(), ifTrueColor);
    result.SetPelsPerMeter(copy.XPelsPerMeter(), copy.YPelsPerMeter());
    // The last argument counts pixels, not bytes. Working by single rows keeps the padding at the
    // end of bitmap rows out of the conversion.
    for (int y = 0; y < copy.Height(); ++y)
        cmsDoTransform(transform.get(), copy.ScanLine(y), result.ScanLine(y),
                       static_cast<cmsUInt32Number>(copy.Width()));
    ReportPercent(100);
    detail::TakeResult(picture, result);
}

void TLMXTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    dest.Assign(source);
    Apply(dest);
}

bool ExtractEmbeddedProfile(const std::string& fileName, const std::string& profileFile) {
    // The document comes from Construct, so the deleter uses FreeObject; it also runs when loading
    // or writing raises.
    std::unique_ptr<TTif, void (*)(TTif*)> document(Construct<TTif>(), [](TTif* t) { FreeObject(t); });
    document->FileName = fileName;
    document->LoadFromFile(true, false);
    const std::vector<uint8_t> profile = document->GetIccProfile();
    // Returns before writing, so an existing profileFile stays as it is when the image holds no
    // profile.
    if (profile.empty()) return false;
    WriteFileAtomic(profileFile, profile);
    return true;
}

}  // namespace vx
