/*
 * Searches the EPS data for a preview in a fixed order: the TIFF section a DOS header names, then
 * the EPSI comments in that header's PostScript section, or, without such a header, the EPSI
 * comments in the whole data. The first source that yields a picture fills this object and Changed
 * follows. When none does, loading ends in EEnvisionError.
 */
#include "platform/codecs/detail/eps_format.h"
#include "platform/codecs/detail/raster_bridge.h"
#include "platform/codecs/eps_graphic.h"
#include "platform/codecs/tiff_graphic.h"

namespace vx {

void TEpsGraphic::LoadFromStream(TStream& stream) {
    const std::vector<uint8_t> bytes = codecs::ReadRest(stream);
    if (const auto header = codecs::ReadEpsDosHeader(bytes.data(), bytes.size())) {
        // A TIFF section settles the matter: if decoding it throws, the exception leaves here and
        // the EPSI comments are not tried.
        if (header->tiffLength > 0) {
            TReadOnlyMemoryStream tiff(bytes.data() + header->tiffOffset, header->tiffLength);
            TTiffGraphic preview;
            preview.LoadFromStream(tiff);
            Assign(preview);
            Changed();
            return;
        }
        if (header->psLength > 0)
            if (auto raster = codecs::DecodeEpsiPreview(bytes.data() + header->psOffset, header->psLength)) {
                codecs::RasterToDib(*raster, *this);
                Changed();
                return;
            }
        // Reached only after both readable kinds are ruled out.
        if (header->wmfLength > 0)
            throw EEnvisionError("The EPS file holds only a metafile preview, which is not read.");
        throw EEnvisionError("The EPS file holds no preview.");
    }
    if (auto raster = codecs::DecodeEpsiPreview(bytes.data(), bytes.size())) {
        codecs::RasterToDib(*raster, *this);
        Changed();
        return;
    }
    throw EEnvisionError("The EPS file holds no preview.");
}

void TEpsGraphic::SaveToStream(TStream&) {
    throw EEnvisionError("EPS files are not written.");
}

bool TEpsGraphic::Sniff(TStream& stream) {
    const std::vector<uint8_t> h = codecs::PeekBytes(stream, 64);
    return codecs::SniffEps(h.data(), h.size());
}

}  // namespace vx
