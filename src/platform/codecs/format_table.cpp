// The built-in picture formats, in the order the registry lists them. One line per format: extension,
// description, picture class, load-only flag, sniffer. A format's reader and writer live in its own
// picture class (a TDibGraphic with LoadFromStream and SaveToStream); adding a format is adding its line.
#include "platform/codecs/format_table.h"

#include "platform/codecs/jpeg_graphic.h"
#include "platform/codecs/png_graphic.h"
#include "platform/graphics/graphic_registry.h"

namespace vx {

namespace {

const TGraphicFormat kBuiltinFormats[] = {
    {"JPG", "JPEG Image File", NewGraphic<TJpegGraphic>, false, TJpegGraphic::Sniff},
    {"JPEG", "JPEG Image File", NewGraphic<TJpegGraphic>, false, TJpegGraphic::Sniff},
    {"JPE", "JPEG Image File", NewGraphic<TJpegGraphic>, false, TJpegGraphic::Sniff},
    {"JFIF", "JPEG Image File", NewGraphic<TJpegGraphic>, true, TJpegGraphic::Sniff},
    {"PNG", "Portable Network Graphics", NewGraphic<TPngGraphic>, false, TPngGraphic::Sniff},
};

}  // namespace

void RegisterBuiltinGraphicFormats() {
    for (const TGraphicFormat& f : kBuiltinFormats) RegisterGraphicFormat(f);
}

}  // namespace vx
