// The container's PNG class.
#include "platform/codecs/png_graphic.h"

namespace vx {

void TPngGraphic::LoadFromStream(TStream& stream) {
    const int64_t remaining = stream.Remaining();
    if (remaining < 0) throw EReadError("Stream read error");
    const std::vector<uint8_t> bytes = stream.ReadBytes(remaining);
    // Assigned after DecodePng returns: a failed load leaves both the picture and LastLoad() as
    // they were.
    lastLoad_ = DecodePng(bytes, *this);
}

void TPngGraphic::SaveToStream(TStream& stream) {
    // WriteAlpha keeps its default of false, so a 32-bit picture is saved as RGB.
    TPngEncodeOptions o;
    o.CompressionLevel = CompressionLevel;
    o.Interlaced = Interlaced;
    stream.WriteBytes(EncodePng(*this, o));
}

bool TPngGraphic::Sniff(TStream& stream) {
    uint8_t head[8] = {};
    const int64_t pos = stream.Position();
    const int64_t n = stream.Read(head, 8);
    // Rewinds so that sniffing does not consume the signature.
    stream.SetPosition(pos);
    return LooksLikePng(head, static_cast<size_t>(n));
}

}  // namespace vx
