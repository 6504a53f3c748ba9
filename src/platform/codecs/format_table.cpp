// The built-in picture formats, in the order the registry lists them. One line per format: extension,
// description, picture class, load-only flag, sniffer. A format's reader and writer live in its own
// picture class (a TDibGraphic with LoadFromStream and SaveToStream); adding a format is adding its line.
#include "platform/codecs/format_table.h"

#include "platform/codecs/bmp_graphic.h"
#include "platform/codecs/dcx_graphic.h"
#include "platform/codecs/eps_graphic.h"
#include "platform/codecs/gif_graphic.h"
#include "platform/codecs/ico_graphic.h"
#include "platform/codecs/jpeg_graphic.h"
#include "platform/codecs/pcx_graphic.h"
#include "platform/codecs/png_graphic.h"
#include "platform/codecs/ppm_graphic.h"
#include "platform/codecs/tga_graphic.h"
#include "platform/codecs/tiff_graphic.h"
#include "platform/graphics/graphic_registry.h"

namespace vx {

namespace {

const TGraphicFormat kBuiltinFormats[] = {
    {"JPG", "JPEG Image File", NewGraphic<TJpegGraphic>, false, TJpegGraphic::Sniff},
    {"JPEG", "JPEG Image File", NewGraphic<TJpegGraphic>, false, TJpegGraphic::Sniff},
    {"JPE", "JPEG Image File", NewGraphic<TJpegGraphic>, false, TJpegGraphic::Sniff},
    {"JFIF", "JPEG Image File", NewGraphic<TJpegGraphic>, true, TJpegGraphic::Sniff},
    {"PNG", "Portable Network Graphics", NewGraphic<TPngGraphic>, false, TPngGraphic::Sniff},
    {"TIF", "TIFF Image File", NewGraphic<TTiffGraphic>, false, TTiffGraphic::Sniff},
    {"TIFF", "TIFF Image File", NewGraphic<TTiffGraphic>, false, TTiffGraphic::Sniff},
    {"GIF", "CompuServe GIF Image", NewGraphic<TGifGraphic>, false, TGifGraphic::Sniff},
    {"BMP", "Bitmap file", NewGraphic<TBitmapGraphic>, false, TBitmapGraphic::Sniff},
    {"DIB", "Bitmap file", NewGraphic<TBitmapGraphic>, true, TBitmapGraphic::Sniff},
    {"RLE", "Bitmap file", NewGraphic<TBitmapGraphic>, true, TBitmapGraphic::Sniff},
    {"ICO", "Windows icon", NewGraphic<TIconGraphic>, false, TIconGraphic::Sniff},
    {"PCX", "PC Paintbrush", NewGraphic<TPcxGraphic>, false, TPcxGraphic::Sniff},
    {"DCX", "Multi-page PC Paintbrush", NewGraphic<TDcxGraphic>, false, TDcxGraphic::Sniff},
    {"PPM", "Portable Pixmap", NewGraphic<TPpmGraphic>, false, TPpmGraphic::Sniff},
    {"PGM", "Portable Graymap", NewGraphic<TPpmGraphic>, false, TPpmGraphic::Sniff},
    {"PBM", "Portable Bitmap", NewGraphic<TPpmGraphic>, false, TPpmGraphic::Sniff},
    {"EPS", "Encapsulated PostScript", NewGraphic<TEpsGraphic>, true, TEpsGraphic::Sniff},
    {"TGA", "Truevision Targa", NewGraphic<TTargaGraphic>, false, TTargaGraphic::Sniff},  // weakest sniffer last
};

}  // namespace

void RegisterBuiltinGraphicFormats() {
    for (const TGraphicFormat& f : kBuiltinFormats) RegisterGraphicFormat(f);
}

}  // namespace vx
