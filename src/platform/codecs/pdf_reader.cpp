/*
 * Renders the first page of a PDF into a 24-bit picture. Loading reads the whole stream, opens it
 * with poppler, picks a resolution that respects the size caps, renders, and copies the rows.
 * Poppler's messages are gathered through a thread-local pointer for the duration of one load and
 * end up in the exception text.
 */
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/codecs/detail/raster.h"
#include "platform/codecs/detail/raster_bridge.h"
#include "platform/codecs/pdf_graphic.h"

namespace vx {

namespace {

// poppler reports through one process-wide function: its messages go into the error of the load that
// caused them, never to standard error.
thread_local std::string* pdfMessages = nullptr;

// The size is tested before appending, so the last message is kept whole and a badly damaged file
// cannot grow the text without end.
void CollectMessage(const std::string& message, void*) {
    if (pdfMessages && pdfMessages->size() < 4096) {
        if (!pdfMessages->empty()) *pdfMessages += "; ";
        *pdfMessages += message;
    }
}

void InstallMessageSink() {
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function(CollectMessage, nullptr); });
}

[[noreturn]] void Fail(const std::string& what, const std::string& messages) {
    throw EEnvisionError(messages.empty() ? "The PDF document " + what + "."
                                          : "The PDF document " + what + ": " + messages);
}

}  // namespace

void TPdfGraphic::LoadFromStream(TStream& stream) {
    InstallMessageSink();
    const std::vector<uint8_t> bytes = codecs::ReadRest(stream);
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw EEnvisionError("The PDF document is too large.");
    std::string messages;
    // From here on CollectMessage writes into this local string. Reset clears the pointer on every
    // way out, exceptions included, since it would otherwise dangle.
    pdfMessages = &messages;
    struct Reset {
        ~Reset() { pdfMessages = nullptr; }
    } reset;
    // poppler reads from the bytes for the document's whole life: they outlive it here.
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(
        reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
    if (!doc) Fail("cannot be read", messages);
    if (doc->is_locked()) Fail("is locked with a password", messages);
    if (doc->pages() < 1) Fail("has no page", messages);
    std::unique_ptr<poppler::page> page(doc->create_page(0));
    if (!page) Fail("has no readable first page", messages);

    // The largest resolution up to 150 dpi at which the page fits the caps.
    const poppler::rectf box = page->page_rect();
    // Page sizes are in points, 72 to the inch: 612 x 792 gives 8.5 x 11 inches, or 1275 x 1650
    // pixels at 150 dpi. The minimum of one point keeps the divisions below away from zero.
    const double wIn = std::max(box.width(), 1.0) / 72.0, hIn = std::max(box.height(), 1.0) / 72.0;
    double dpi = kResolution;
    const double maxPixels = static_cast<double>(MaxPicturePixels());
    // Pixels grow with the square of the resolution, hence the root: with a cap of 935000 pixels,
    // 8.5 x 11 inches gives sqrt(935000 / 93.5) = 100 dpi.
    if (wIn * dpi * hIn * dpi > maxPixels) dpi = std::sqrt(maxPixels / (wIn * hIn));
    dpi = std::min({dpi, static_cast<double>(codecs::kMaxSide) / wIn, static_cast<double>(codecs::kMaxSide) / hIn});
    // Written as a negation so that a NaN resolution fails too.
    if (!(dpi > 0.5)) Fail("has a page too large to draw", messages);

    poppler::page_renderer renderer;
    renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
    renderer.set_paper_color(0xFFFFFFFF);
    renderer.set_image_format(poppler::image::format_bgr24);
    poppler::image img = renderer.render_page(page.get(), dpi, dpi);
    if (!img.is_valid() || img.width() <= 0 || img.height() <= 0) Fail("could not be drawn", messages);
    codecs::CheckSize(img.width(), img.height(), "PDF");
    NewImage(img.width(), img.height(), ifTrueColor, nullptr, dpi, dpi);
    const int rowBytes = img.width() * 3;
    // Copied row by row because the two images may pad their rows differently.
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(ScanLine(y), img.const_data() + static_cast<ptrdiff_t>(y) * img.bytes_per_row(),
                    static_cast<size_t>(rowBytes));
    Changed();
}

void TPdfGraphic::SaveToStream(TStream&) {
    throw EEnvisionError("PDF files are not written.");
}

bool TPdfGraphic::Sniff(TStream& stream) {
    const std::vector<uint8_t> h = codecs::PeekBytes(stream, 1024);
    // Built from a range, so zero bytes do not end the search; the marker may stand anywhere in
    // the peeked bytes.
    const std::string head(h.begin(), h.end());
    return head.find("%PDF-") != std::string::npos;
}

}  // namespace vx
