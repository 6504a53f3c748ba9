// The image library's unit-wide state and its format registration.
#include "imaging/image_library.h"

#include <array>
#include <atomic>
#include <cmath>

#include "framework/public_unit.h"
#include "framework/settings_store.h"
#include "imaging/format_bridges.h"
#include "imaging/image_collections.h"
#include "imaging/image_item.h"
#include "imaging/options.h"
#include "imaging/raw_graphic.h"
#include "platform/codecs/bmp_graphic.h"
#include "platform/codecs/ico_graphic.h"
#include "platform/codecs/pdf_graphic.h"
#include "platform/graphics/canvas.h"

namespace vx {

namespace {

// factories is indexed by the TLibraryClass value, so a new kind needs its slot at the same
// position. The Metafile slot starts empty, which keeps WMF and EMF unregistered until
// SetLibraryClassFactory fills it. A readResolution of -1 means not read yet.
struct LibraryState {
    // In the order of TLibraryClass.
    std::array<TGraphicFactory, 8> factories{NewGraphic<TBitmapGraphic>, NewGraphic<TIconGraphic>, nullptr,
                                             NewGraphic<TEnPsdGraphic>, NewGraphic<TEnPspGraphic>,
                                             NewGraphic<TStnGraphic>,
                                             NewGraphic<TPdfGraphic>,
                                             NewGraphic<TRawGraphic>};
    bool rawConverter = false;
    bool suppressed = false;
    std::atomic<int> readResolution{-1};
};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
LibraryState& State() {
    static LibraryState state;
    return state;
}

// Extensions stand here without the dot, unlike those in LoadOnlyExtensions and
// CompanionExtensions.
struct FormatRow {
    const char* extension;
    const char* description;
    TLibraryClass kind;
};

// The library's formats in the order they are registered.
const FormatRow kLibraryFormats[] = {
    {"BMP", "Bitmap file", TLibraryClass::Bitmap},
    {"ICO", "Windows icon", TLibraryClass::Icon},
    {"WMF", "Windows meta file", TLibraryClass::Metafile},
    {"EMF", "Enhanced meta file", TLibraryClass::Metafile},
    {"PSD", "Photoshop file", TLibraryClass::Psd},
    {"PDD", "Photoshop file", TLibraryClass::Psd},
    {"PSP", "PaintshopPro file", TLibraryClass::Psp},
    {"PSPIMAGE", "PaintshopPro file", TLibraryClass::Psp},
    {"STN", "Fractal File", TLibraryClass::Stn},
    {"PDF", "Adobe PDF Files", TLibraryClass::Pdf},
    {"CRW", "Canon RAW file", TLibraryClass::Raw},
    {"CR2", "Canon RAW v2 file", TLibraryClass::Raw},
    {"NEF", "Nikon RAW file", TLibraryClass::Raw},
    {"PEF", "Pentax RAW file", TLibraryClass::Raw},
    {"RAW", "RAW file", TLibraryClass::Raw},
    {"X3F", "Sigma RAW file", TLibraryClass::Raw},
    {"MRW", "Minolta RAW file", TLibraryClass::Raw},
    {"ORF", "Olympus RAW file", TLibraryClass::Raw},
    {"DNG", "Digital Negative", TLibraryClass::Raw},
    {"RAF", "Fuji RAW file", TLibraryClass::Raw},
    {"DCR", "Kodak RAW file", TLibraryClass::Raw},
    {"SRF", "Sony RAW file", TLibraryClass::Raw},
};

}  // namespace

std::recursive_mutex& GraphicsLock() {
    static std::recursive_mutex lock;
    return lock;
}

// Being listed does not register a format: .EPS, .AI, .JFIF, .RLE and .DIB have no row in
// kLibraryFormats.
const std::vector<std::string>& LoadOnlyExtensions() {
    static const std::vector<std::string> list{".EPS",  ".CRW", ".CR2", ".NEF", ".PEF", ".RAW", ".X3F", ".MRW",
                                               ".ORF",  ".DNG", ".RAF", ".DCR", ".PSD", ".PDD", ".PSP", ".PSPIMAGE",
                                               ".JFIF", ".RLE", ".DIB", ".SRF", ".STN", ".AI"};
    return list;
}

const std::vector<std::string>& CompanionExtensions() {
    static const std::vector<std::string> list{".THM", ".WAV", ".MP3", ".XMP", ".XML", ".EXIF", ".ZQRAW"};
    return list;
}

bool MetadataReadsSuppressed() {
    return State().suppressed;
}

// A plain flag, not a counter: after two calls with true, a single false ends the suppression.
void SetMetadataReadsSuppressed(bool value) {
    State().suppressed = value;
}

// Takes effect at the next RegisterGraphicFormats, and only for extensions not registered by then,
// so bridges should call it before InitImageItems. An empty factory switches the kind off for
// later registrations.
void SetLibraryClassFactory(TLibraryClass kind, TGraphicFactory factory) {
    std::lock_guard<std::recursive_mutex> guard(GraphicsLock());
    State().factories[static_cast<size_t>(kind)] = std::move(factory);
}

void SetRawConverterAvailable(bool available) {
    State().rawConverter = available;
}

// A row is passed over when its kind is RAW without a converter, PDF without the PDFSupport
// setting at 1, has no factory, or its extension is already registered. An earlier registration
// therefore wins, and a repeated run adds just the rows that have become possible since.
void RegisterGraphicFormats() {
    LibraryState& s = State();
    const bool pdf = ReadRegistryInteger("", "PDFSupport", 0) == 1;
    for (const FormatRow& row : kLibraryFormats) {
        if (row.kind == TLibraryClass::Raw && !s.rawConverter) continue;
        if (row.kind == TLibraryClass::Pdf && !pdf) continue;
        // The factory is copied out under the lock and used after its release, so this function
        // does not hold GraphicsLock while it calls the registry.
        TGraphicFactory factory;
        {
            std::lock_guard<std::recursive_mutex> guard(GraphicsLock());
            factory = s.factories[static_cast<size_t>(row.kind)];
        }
        if (!factory || IsGraphicFormatRegistered(row.extension)) continue;
        RegisterGraphicFormat(row.extension, row.description, factory);
    }
    // Has to follow the loop so that the extension list includes the formats just registered.
    BuildGraphicExtList();
    SetLoadOnlyExtensions(LoadOnlyExtensions());
}

int ReadResolutionSetting() {
    LibraryState& s = State();
    int value = s.readResolution.load();
    if (value < 0) {
        value = ReadRegistryInteger("", "ReadResolution", 0);
        // Negative values are reserved for "not read yet". A stored setting of -5 becomes 0; kept
        // as it is, it would make every call read the setting again.
        if (value < 0) value = 0;
        s.readResolution.store(value);
    }
    return value;
}

void ResetReadResolutionSetting() {
    State().readResolution.store(-1);
}

// Protects dest only against code that takes GraphicsLock as well; direct access elsewhere is not
// held back.
void LockedAssignString(std::string& dest, const std::string& source) {
    std::lock_guard<std::recursive_mutex> guard(GraphicsLock());
    dest = source;
}

void InitImageItems() {
    ResetReadResolutionSetting();
    // "Default quality" of an item in an image model is the model's JPEG save quality.
    SetOwnerJpegQuality([](const TImageItem& item) {
        // Answers 0 for an item without an owning model or options.
        const TImageModel* model = GetOwningImageModel(item);
        return model && model->Options ? model->Options->JPGSaveQuality : 0;
    });
    RegisterGraphicFormats();
}

// Resets only the suppression flag. The registered formats and the quality callback stay, and a
// later InitImageItems skips the extensions it finds registered.
void DoneImageItems() {
    SetMetadataReadsSuppressed(false);
}

// Replaces the bitmap's content with a white area, the text in its top line and a red cross from
// corner to corner. The cross is drawn last and so runs over the text.
void DrawMissingImage(TDibGraphic& bitmap, int width, int height, const std::string& text) {
    std::lock_guard<std::recursive_mutex> guard(GraphicsLock());
    bitmap.NewImage(width, height, ifTrueColor);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush.Color = clWhite;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.FillRect(Rect(0, 0, width, height));
    // A width of 200 and a text of 80 give 100 - 40 = 60. A text wider than the bitmap starts at a
    // negative position, so both ends are cut off about equally.
    const int left = static_cast<int>(std::nearbyint(width / 2.0 - canvas.TextWidth(text) / 2.0));
    canvas.TextOut(left, 1, text);
    canvas.Pen.Color = clRed;
    canvas.Pen.Width = 3;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.MoveTo(0, 0);
    canvas.LineTo(width, height);
    canvas.MoveTo(width, 0);
    canvas.LineTo(0, height);
}

// Frees the content only; the bitmap object still belongs to the caller.
void ReleaseBitmapMemory(TDibGraphic& bitmap) {
    std::lock_guard<std::recursive_mutex> guard(GraphicsLock());
    bitmap.Clear();
}

}  // namespace vx
