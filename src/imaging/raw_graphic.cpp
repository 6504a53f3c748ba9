/*
 * Loads a camera picture by trying the cheapest source first: a large embedded preview, then a
 * preview of any size, then a full conversion. The conversion reads its settings, has the external
 * module write a temporary PPM under RawConverterLock, develops that picture and assigns it to the
 * target. The module's path is shared by the whole process and is empty when no converter was
 * found. FindRawConverter must therefore have run before the first load, even one that only wants
 * a preview.
 */
#include "imaging/raw_graphic.h"

#include <dlfcn.h>

#include <filesystem>

#include "framework/common_strings.h"
#include "framework/file_functions.h"
#include "framework/public_unit.h"
#include "framework/settings_store.h"
#include "framework/translation.h"
#include "imaging/effect_processor.h"
#include "imaging/embedded_jpeg.h"
#include "imaging/image_item.h"
#include "imaging/image_library.h"
#include "imaging/image_library_unit.h"
#include "metadata/tif.h"
#include "platform/codecs/jpeg_graphic.h"
#include "platform/codecs/tiff_graphic.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

using ReadRawFn = int (*)(const char*, const char*, int, int, int, int, int, float, float, float, float, float);

// Empty means no converter. FindRawConverter writes this without holding RawConverterLock, so a
// search belongs before conversions begin.
std::string& ConverterPath() {
    static std::string path;
    return path;
}

bool ScanForPreview(const std::string& path, int64_t minPixels, TDibGraphic& target) {
    TFileStream stream(path, FileMode::OpenRead);
    int64_t start = 0, end = 0;
    return FindEmbeddedJpeg(stream, start, end, target, minPixels, false);
}

// The EXIF thumbnail of the file's metadata, decoded with the stock JPEG class. A quick read of the metadata
// skips thumbnails, so this one is a full read.
bool LoadExifThumbnail(const std::string& path, TDibGraphic& target) {
    std::unique_ptr<TTif, void (*)(TTif*)> doc(Construct<TTif>(), [](TTif* t) { FreeObject(t); });
    doc->FileName = path;
    doc->LoadFromFile(true, false);
    const std::vector<uint8_t>* thumb = doc->GetThumbnailStream();
    if (!thumb) return false;
    // Only decoding failures count as having no thumbnail; an exception from reading the metadata
    // above reaches the caller. The JPEG is decoded into an object of its own, so bad data leaves
    // target as it was.
    try {
        TReadOnlyMemoryStream stream(thumb->data(), static_cast<int64_t>(thumb->size()));
        TJpegGraphic jpeg;
        jpeg.LoadFromStream(stream);
        target.Assign(jpeg);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// The temporary PPM goes in every case, whatever the conversion did.
struct RemoveOnExit {
    std::string path;
    ~RemoveOnExit() {
        // The error_code overload reports failure without throwing. An exception leaving this
        // destructor while another one unwinds would end the program, and the file may never have
        // been written.
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

struct ItemFree {
    void operator()(TImageItem* item) const { FreeObject(item); }
};

// The converted picture through the settings' development steps, on a temporary item of its own.
void Develop(TDibGraphic& picture, const std::string& rawPath, TRawSettings& s) {
    // The processor works on items, so the picture is copied into one, changed there and copied
    // back at the end. The item bears the RAW file's name, not that of the temporary PPM.
    std::unique_ptr<TImageItem, ItemFree> item(Construct<TImageItem>());
    item->SetFileName(rawPath);
    auto work = std::make_unique<TDibGraphic>();
    work->Assign(picture);
    item->SetPicture(std::move(work));
    TEffectProcessor processor(nullptr, false);
    std::error_code ec;
    // A profile named by a sidecar counts only when it is a file.
    if (s.ICMSettings && !s.ICMSettings->SourceLMXFile.empty() &&
        std::filesystem::is_regular_file(s.ICMSettings->SourceLMXFile, ec)) {
        // Any colour space other than AdobeRGB, a missing tag included, gets the sRGB target. Both
        // assignments change the caller's settings object.
        s.ICMSettings->TargetLMXFile =
            SameText(item->GetExifValue("ColorSpace"), "AdobeRGB") ? AdobeRgbProfileName() : SrgbProfileName();
        s.ICMSettings->AutoInputProfile = false;
        std::string sourceUsed, targetUsed;
        processor.ConvertColorProfile(item.get(), *s.ICMSettings, sourceUsed, targetUsed, false);
    }
    // Runs whatever the balance holds, while each step after it has its own switch. The order
    // matters because every step works on the result of the one before.
    processor.ColorCorrection(item.get(), s.ColorBalance);
    if (s.AfterBrightness != 0) processor.Brightness(item.get(), s.AfterBrightness);
    if (s.UseLevels) processor.AutoLevels(item.get(), s.LevelsValue, s.LevelsColors);
    if (s.ReduceColorBleeding)
        processor.AutoColorCorrection(item.get(), s.ColorBleedingValue, 0, static_cast<TColor>(s.ColorBleedingColor));
    picture.Assign(*item->Picture());
}

// The file's own sidecar, else the settings stored for its extension.
void ReadRawSettings(TRawSettingsModel& model, const std::string& path) {
    const std::string sidecar = FindCompanionFile(path, ".ZQRAW");
    if (!sidecar.empty()) {
        model.LoadModelFromFile(sidecar, true);
        return;
    }
    // A freshly built model supplies the fallback text, so an extension with nothing stored gets
    // the built-in defaults. For photo.nef the key is "Raw\.NEF".
    std::unique_ptr<TRawSettingsModel, void (*)(TRawSettingsModel*)> defaults(
        Construct<TRawSettingsModel>(), [](TRawSettingsModel* m) { FreeObject(m); });
    model.SetAsText(ReadRegistryString("Raw\\" + UpperCase(ExtractFileExt(path)), "Settings", defaults->GetAsText()));
}

}  // namespace

// Recursive, so a thread that already holds the lock around a larger job can still call
// RunRawConverter.
std::recursive_mutex& RawConverterLock() {
    static std::recursive_mutex lock;
    return lock;
}

bool RawConverterAvailable() {
    return !ConverterPath().empty();
}

const std::string& RawConverterPath() {
    return ConverterPath();
}

void FindRawConverter(const std::string& programFolder) {
    const std::string folder = IncludeTrailingPathDelimiter(programFolder);
    std::string path = folder + "Tools/raw/dcraw.so";
    if (!FileExists(path)) path = folder + "dcraw.so";
    if (!FileExists(path)) path.clear();
    // Path and availability flag change together, so a later search that finds nothing switches
    // RAW support off again.
    ConverterPath() = path;
    SetRawConverterAvailable(!path.empty());
}

void InitRawConverter() {
    std::lock_guard guard(UnitInitLock());
    // This does not take the lock; the call only makes sure the mutex has been constructed.
    RawConverterLock();
    FindRawConverter(ProgramFolder());
}

void DoneRawConverter() {
    std::lock_guard guard(UnitInitLock());
}

void RunRawConverter(const TRawGraphic& picture, const std::string& input, const std::string& output,
                     TRawSettings& settings) {
    // Held over loading, running and unloading. Locals are destroyed in reverse order, so the
    // module is closed before the lock is released.
    std::lock_guard guard(RawConverterLock());
    // Written into the caller's settings, where it stays set after the call.
    if (picture.ConverterHalfSize) settings.HalfSize = true;
    // RTLD_NOW resolves the module's symbols at once, so an unresolved one makes dlopen fail here
    // instead of stopping the program in mid-conversion.
    void* module = dlopen(ConverterPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return;
    struct Unload {
        void* module;
        ~Unload() { dlclose(module); }
    } unload{module};
    // dlsym returns an untyped pointer, so nothing checks ReadRawFn against the module. Types and
    // order of the parameters must match its read_raw exactly.
    auto readRaw = reinterpret_cast<ReadRawFn>(dlsym(module, "read_raw"));
    if (!readRaw) throw Exception("An error occured");
    // Quick interpolation overrides AHD: with both set, the module receives 0 for AHD and 1 for
    // quick.
    const int result = readRaw(input.c_str(), output.c_str(), settings.AhdInterpolation && !settings.QuickInterpolation,
                               settings.HalfSize, settings.AutoWB, settings.CustomWB, settings.QuickInterpolation,
                               settings.Gamma, settings.Brightness, settings.RedScale, settings.GreenScale,
                               settings.BlueScale);
    if (result != 0) throw Exception("Error while converting RAW file.");
}

bool LoadLastTiffPage(TDibGraphic& picture, const std::string& fileName, int64_t minPixels) {
    try {
        TFileStream stream(fileName, FileMode::OpenRead);
        if (TTiffGraphic::PageCount(stream) < 1) return true;
        TTiffGraphic tiff;
        tiff.PageToLoad = -1;
        // Counting the pages has read from the stream, so it is rewound before decoding.
        stream.SetPosition(0);
        tiff.LoadFromStream(stream);
        // Multiplied in 64 bits to avoid overflow. A 160 x 120 page has 19200 pixels and fails a
        // limit of 172800; with a limit of 0 any page that has pixels passes.
        if (static_cast<int64_t>(tiff.Width()) * tiff.Height() <= minPixels) return true;
        picture.Assign(tiff);
        return false;
    } catch (const Exception&) {
        // A last page the TIFF class cannot decode (a DNG's sensor data) is no page.
        return true;
    }
}

void TRawGraphic::LoadFromFile(const std::string& path) {
    if (!RawConverterAvailable()) throw Exception("Can not locate the RAW converter. Please re-install this software.");
    if (!FileExists(path)) return;
    const std::string ext = UpperCase(ExtractFileExt(path));
    auto is = [&](std::initializer_list<const char*> list) {
        for (const char* e : list)
            if (ext == e) return true;
        return false;
    };
    // A preview that is missing or too small falls through to the Preview branch if that is set
    // too, and otherwise to the conversion.
    if (HalfSizePreview) {
        bool done = false;
        // A DNG's small thumbnail page must not become the photo.
        if (is({".DNG", ".TIF"}))
            done = !LoadLastTiffPage(*this, path, kRawPreviewMinPixels);
        else if (!is({".X3F"}))
            done = ScanForPreview(path, kRawPreviewMinPixels, *this);
        if (done) return;
    }
    // No minimum size applies here. Extensions outside these lists have no preview route and go on
    // to the conversion.
    if (Preview) {
        bool done = false;
        if (is({".NEF", ".DNG", ".TIF"}))
            done = !LoadLastTiffPage(*this, path);
        else if (is({".CR2", ".RAF", ".ORF", ".PEF", ".SRF"}))
            done = LoadExifThumbnail(path, *this);
        else if (is({".CRW"}))
            done = ScanForPreview(path, 0, *this);
        if (done) return;
    }

    std::unique_ptr<TRawSettingsModel, void (*)(TRawSettingsModel*)> model(
        Construct<TRawSettingsModel>(), [](TRawSettingsModel* m) { FreeObject(m); });
    ReadRawSettings(*model, path);
    // A fresh name for each load keeps simultaneous loads from writing to the same temporary file.
    std::string guid = NewGuidString();
    std::erase_if(guid, [](char c) { return c == '{' || c == '}' || c == '-'; });
    // Declared before the converter runs, so the file is also removed when the conversion or the
    // development throws.
    const RemoveOnExit output{GetTempFolder() + guid + ".ppm"};
    RunRawConverter(*this, path, output.path, *model->Settings);
    // A module that could not be loaded ends up here: the picture stays unchanged and nothing is
    // raised.
    if (!FileExists(output.path)) return;
    // Decoding and development use a separate picture, so an exception in either leaves this one
    // untouched until the final Assign.
    TPpmGraphic ppm;
    ppm.LoadFromFile(output.path);
    Develop(ppm, path, *model->Settings);
    Assign(ppm);
}

}  // namespace vx
