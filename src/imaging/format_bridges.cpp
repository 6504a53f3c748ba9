/*
 * Loads pictures by letting a codec object decode them and then assigning its result to this one.
 * Loading by path can take the embedded JPEG instead when Preview is set; loading from a stream
 * does not look at Preview.
 */
#include "imaging/format_bridges.h"

#include "framework/public_unit.h"
#include "imaging/embedded_jpeg.h"
#include "platform/codecs/png_graphic.h"
#include "platform/codecs/psd_graphic.h"
#include "platform/codecs/psp_graphic.h"
#include "platform/rtl/file_names.h"

namespace vx {

namespace {

// The embedded preview of a file, when it has one above the minimum.
bool LoadPreview(const std::string& path, int64_t minPixels, TDibGraphic& target) {
    TFileStream stream(path, FileMode::OpenRead);
    int64_t start = 0, end = 0;
    // Searches forward from the start; the bounds found are not needed here.
    return FindEmbeddedJpeg(stream, start, end, target, minPixels, false);
}

}  // namespace

void TEnPsdGraphic::LoadFromFile(const std::string& path) {
    if (!FileExists(path)) return;
    // A failed search leaves this picture unchanged and falls through to the full decode. A
    // preview of exactly 320 x 240 is not above the minimum, so it falls through too.
    if (Preview && LoadPreview(path, kPsdPreviewMinPixels, *this)) return;
    TPsdGraphic reader;
    reader.LoadFromFile(path);
    Assign(reader);
}

void TEnPsdGraphic::LoadFromStream(TStream& stream) {
    // Decoding into a separate reader keeps the old picture if the reader raises.
    TPsdGraphic reader;
    reader.LoadFromStream(stream);
    Assign(reader);
}

void TEnPsdGraphic::SaveToStream(TStream& stream) {
    TPsdGraphic().SaveToStream(stream);
}

void TEnPspGraphic::LoadFromFile(const std::string& path) {
    if (!FileExists(path)) return;
    if (Preview && LoadPreview(path, kPspPreviewMinPixels, *this)) return;
    TPspGraphic reader;
    reader.LoadFromFile(path);
    Assign(reader);
}

void TEnPspGraphic::LoadFromStream(TStream& stream) {
    TPspGraphic reader;
    reader.LoadFromStream(stream);
    Assign(reader);
}

void TEnPspGraphic::SaveToStream(TStream& stream) {
    TPspGraphic().SaveToStream(stream);
}

void TStnGraphic::LoadFromFile(const std::string&) {
    TMemoryStream stream;
    // The resource type is BITMAP, but its bytes are decoded as PNG.
    LoadResourceToStream("STNBITMAP", "BITMAP", &stream);
    TPngGraphic png;
    png.LoadFromStream(stream);
    Assign(png);
}

void TStnGraphic::LoadFromStream(TStream&) {
    LoadFromFile("");
}

}  // namespace vx
