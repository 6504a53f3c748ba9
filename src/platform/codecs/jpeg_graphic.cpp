// The container's JPEG class.
#include "platform/codecs/jpeg_graphic.h"

namespace vx {

namespace {

// Each pass counts as an equal share of the whole: in the second of 2 passes, at row 50 of 100,
// the sum is (0.5 + 1) * 100 / 2 = 75 percent. A percentage equal to the previous one is dropped,
// so listeners are not called for every row. Starting last at -1 lets 0 percent through.
void ForwardProgress(TGraphic& g, const TJpegProgress& p, int& last) {
    if (!g.OnProgress || p.TotalPasses <= 0 || p.PassLimit <= 0) return;
    const int percent = static_cast<int>((double(p.PassCounter) / double(p.PassLimit) + p.CompletedPasses) * 100.0 /
                                         p.TotalPasses);
    if (percent == last) return;
    last = percent;
    g.Progress(TProgressStage::psRunning, percent, false, TRect{}, "");
}

}  // namespace

void TJpegGraphic::LoadFromStream(TStream& stream) {
    const int64_t remaining = stream.Remaining();
    if (remaining < 0) throw EReadError("Stream read error");
    const std::vector<uint8_t> bytes = stream.ReadBytes(remaining);
    TJpegDecodeOptions options = DecodeOptions;
    // BGRK and indexed output give way to Auto in the local copy, so DecodeOptions still holds
    // what the caller set.
    if (options.Output == TJpegOutput::BGRK || options.Output == TJpegOutput::Indexed) options.Output = TJpegOutput::Auto;
    int last = -1;
    Progress(TProgressStage::psStarting, 0, false, TRect{}, "");
    const TJpegHeader header =
        DecodeJpeg(bytes, *this, options, [&](const TJpegProgress& p) { ForwardProgress(*this, p, last); });
    // Stored after decoding has returned; if DecodeJpeg throws, Header() still describes the
    // previous load.
    header_ = header;
    Progress(TProgressStage::psEnding, 100, true, TRect{}, "");
}

void TJpegGraphic::SaveToStream(TStream& stream) {
    if (Empty()) throw EEnvisionError("Cannot save an empty picture");
    TJpegEncodeOptions o;
    o.Quality = Quality;
    o.Progressive = Progressive;
    o.OptimizeCoding = OptimizeCoding;
    // The palette has to match as well as the format: a grey format with altered entries would
    // lose its colours as a single grey component.
    const bool gray = (ImageFormat() == ifGray256 && Palette() == DefaultPalette(ifGray256)) ||
                      (ImageFormat() == ifGray16 && Palette() == DefaultPalette(ifGray16));
    int last = -1;
    Progress(TProgressStage::psStarting, 0, false, TRect{}, "");
    const std::vector<uint8_t> bytes =
        EncodeJpeg(*this, o, [&](const TJpegProgress& p) { ForwardProgress(*this, p, last); }, gray);
    stream.WriteBytes(bytes);
    Progress(TProgressStage::psEnding, 100, false, TRect{}, "");
}

bool TJpegGraphic::Sniff(TStream& stream) {
    uint8_t head[3] = {};
    const int64_t pos = stream.Position();
    const int64_t n = stream.Read(head, 3);
    // The position goes back so that another format's test or the load itself sees the same bytes.
    stream.SetPosition(pos);
    return LooksLikeJpeg(head, static_cast<size_t>(n));
}

}  // namespace vx
