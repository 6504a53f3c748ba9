/*
 * Holds a JPEG file and a bitmap side by side and makes one from the other on demand: EncodeBitmap
 * when SaveToStream finds no encoded data, DecompressCmyk when Bitmap is asked for pixels. Loading
 * and lossless transformation replace data_ and drop bitmap_; assigning from a bitmap replaces
 * both and leaves data_ empty. Since data_ may be shared, new content goes into a fresh TJPEGData
 * unless the present one is empty and unshared. Encoder and decoder calls run inside Coding, and
 * their progress comes back through Report.
 */
#include "imaging/jpeg_image.h"

#include <QGuiApplication>
#include <QScreen>
#include <atomic>
#include <limits>

#include "imaging/jpeg_progress.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic_registry.h"

namespace vx {

namespace {

std::atomic<bool> gDefaultPaletteDecoding{false};

// Decoder colour maps stay below 256 entries, leaving room for the system colours of an 8-bit screen.
constexpr int kMaxDecodedColors = 236;

// The codec module's errors carry the library's message number; this class reports them as EJPEG.
template <typename F>
auto Coding(F&& work) {
    // Only codec errors are translated. Other exceptions pass through, which the EAbort handlers
    // in EncodeBitmap and DecompressCmyk rely on. RaiseJpegError has to throw, as this path
    // returns no value.
    try {
        return work();
    } catch (const EJpegCodecError& e) {
        RaiseJpegError(e.Code());
    }
}

// Compares colours, not handles; a null handle matches a bitmap without palette entries.
bool SamePalette(const TLogPalette& bitmapPalette, const TPaletteHandle& handle) {
    return handle ? bitmapPalette == *handle : bitmapPalette.empty();
}

}  // namespace

int ScreenBitsPerPixel() {
    if (qGuiApp) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->depth();
    }
    return 24;
}

void InitJpegImage() {
    gDefaultPaletteDecoding = ScreenBitsPerPixel() <= 8;
    for (const char* extension : {"jpeg", "jpg"})
        RegisterPictureClass(extension, "JPEG Image File", NewPicture<TJPEGImage>);
}

void DoneJpegImage() {
    for (const char* extension : {"jpeg", "jpg"}) UnregisterPictureClass(extension);
}

bool DefaultPaletteDecoding() {
    return gDefaultPaletteDecoding;
}

TJPEGImage::TJPEGImage() : PaletteDecoding(DefaultPaletteDecoding()), data_(std::make_shared<TJPEGData>()) {}

TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::Width() const {
    // The bitmap is asked first because assigning from one leaves the fresh data_ at 0 by 0 until
    // it is encoded.
    return bitmap_ ? bitmap_->Width() : data_->Width;
}

int TJPEGImage::Height() const {
    return bitmap_ ? bitmap_->Height() : data_->Height;
}

void TJPEGImage::SetWidth(int) {
    throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}

void TJPEGImage::SetHeight(int) {
    throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}

bool TJPEGImage::Empty() const {
    // Encoded data counts as content before any pixel has been decoded.
    if (data_->Data) return false;
    return !bitmap_ || bitmap_->Empty();
}

void TJPEGImage::NewData() {
    data_ = std::make_shared<TJPEGData>();
}

void TJPEGImage::Report(TProgressStage stage, int percent, bool redraw, const TRect& rect) const {
    const_cast<TJPEGImage*>(this)->Progress(stage, percent, redraw, rect, "");
}

void TJPEGImage::LoadFromStream(TStream& stream) {
    LoadJpegData(stream, stream.Size() - stream.Position());
}

void TJPEGImage::LoadJpegData(TStream& stream, int64_t count) {
    // A count from a model file is outside data: check it before anything is allocated or dropped.
    if (count < 0 || count > stream.Remaining()) throw EReadError("Stream read error");
    // From here the old picture is gone: if the read below fails, the picture is left with fresh
    // data and no bitmap. Other pictures sharing the old data keep it.
    NewData();
    bitmap_.reset();
    auto bytes = std::make_unique<TMemoryStream>();
    bytes->SetSize(count);
    stream.ReadBuffer(bytes->Memory(), count);
    data_->Data = std::move(bytes);
    // A zero count, as WriteData stores for a picture without data, has no header to read: the
    // size stays 0 by 0 and Progressive keeps its value.
    if (count > 0) {
        const TMemoryStream& d = *data_->Data;
        const TJpegHeader header = Coding([&] { return ReadJpegHeader(d.Memory(), d.Bytes().size()); });
        data_->Width = header.Width;
        data_->Height = header.Height;
        data_->IsGrayscale = header.IsGrayscale;
        data_->IsCmyk = header.IsCmyk;
        Progressive = header.Progressive;
    }
    paletteModified_ = true;
    Changed();
}

void TJPEGImage::SaveToStream(TStream& stream) {
    // Afterwards Data is not null, even for an empty bitmap, so it can be dereferenced; in that
    // case no bytes are written.
    EnsureEncoded();
    const TMemoryStream& d = *data_->Data;
    stream.WriteBuffer(d.Memory(), static_cast<int64_t>(d.Bytes().size()));
}

void TJPEGImage::ReadData(TStream& stream) {
    const int32_t count = stream.ReadValue<int32_t>();
    LoadJpegData(stream, count);
}

void TJPEGImage::WriteData(TStream& stream) const {
    const int64_t size = data_->Data ? static_cast<int64_t>(data_->Data->Bytes().size()) : 0;
    // The count field is a signed 32-bit number, at most 2147483647. The check comes before the
    // first write, so a refusal leaves the stream untouched.
    if (size > std::numeric_limits<int32_t>::max()) throw EWriteError("JPEG data too large for a component stream");
    stream.WriteValue<int32_t>(static_cast<int32_t>(size));
    if (size >= 1) stream.WriteBuffer(data_->Data->Memory(), size);
}

void TJPEGImage::EnsureEncoded() {
    if (!data_->Data) EncodeBitmap();
}

void TJPEGImage::EncodeBitmap() {
    // Data shared with other pictures stays untouched, even while it is empty: pictures assigned from a
    // bitmap-only one share its empty data, and their bitmaps may differ by the time one of them encodes.
    if (data_->Data || data_.use_count() > 1) NewData();
    data_->Data = std::make_unique<TMemoryStream>();
    if (!bitmap_ || bitmap_->Width() == 0 || bitmap_->Height() == 0) return;
    data_->Width = bitmap_->Width();
    data_->Height = bitmap_->Height();
    // The encoder is fed BGR rows, so a copy is converted and the picture's own bitmap keeps its
    // format and palette.
    TDibGraphic copy;
    copy.Assign(*bitmap_);
    copy.ConvertTo(ifTrueColor);

    TJpegEncodeOptions options;
    options.Quality = Quality;
    options.ForceBaseline = true;
    options.Progressive = Progressive;
    TJpegProgressMonitor monitor([this](int percent, bool redraw, const TRect& band) {
        Report(TProgressStage::psRunning, percent, redraw, band);
    });
    try {
        // A handler cancelling at the start counts as a cancel as well.
        Report(TProgressStage::psStarting, 0, false, TRect{});
        const std::vector<uint8_t> bytes = Coding([&] {
            return EncodeJpegRows(
                copy.Width(), copy.Height(), TJpegInput::BGR, [&](int y) { return copy.ScanLine(y); }, options,
                monitor.Function());
        });
        // Bytes are stored only after the whole encode has succeeded, then the stream is rewound.
        data_->Data->WriteBytes(bytes);
        data_->Data->SetPosition(0);
    } catch (const EAbort&) {
        // A cancel leaves the data empty: the library's partial output is not a file.
    } catch (...) {
        Report(TProgressStage::psEnding, 0, false, TRect{});
        throw;
    }
    Report(TProgressStage::psEnding, 100, false, TRect{});
}

// Decodes every kind of JPEG, not just CMYK, into bitmap_. It is const because the bitmap is a
// cache: the first call fills it and later calls return at once until something drops it.
void TJPEGImage::DecompressCmyk() const {
    if (bitmap_) return;
    auto bitmap = std::make_unique<TBitmap>();
    if (!data_->Data) {
        bitmap_ = std::move(bitmap);  // nothing to decode
        return;
    }
    const TMemoryStream& d = *data_->Data;
    const uint8_t* bytes = d.Memory();
    const size_t size = d.Bytes().size();
    const TJpegHeader header = Coding([&] { return ReadJpegHeader(bytes, size); });

    TJpegDecodeOptions options;
    options.ScaleNum = options.ScaleDenom = 1;
    options.BlockSmoothing = BlockSmoothing;
    // The library quantises four-component output in CMYK space, which no palette of colours can show: CMYK
    // and YCCK pictures always decode to their colours.
    const bool indexed = (PaletteDecoding && !header.IsCmyk) || header.IsGrayscale;
    options.Output = indexed ? TJpegOutput::Indexed : header.IsCmyk ? TJpegOutput::BGRK : TJpegOutput::BGR;
    options.Colors = kMaxDecodedColors;

    // With PaletteDecoding the decoder maps to the owned palette; without, that palette has no use any more.
    const bool ownMap = palette_ && PaletteDecoding && indexed;
    // The owned palette is used only for indexed output. With PaletteDecoding on, it stays in
    // place even when a CMYK picture cannot use it.
    if (ownMap)
        options.Colormap = palette_.get();
    else if (!PaletteDecoding)
        palette_.reset();

    // Called by the decoder once the output size and format are known. It writes straight into
    // this bitmap's rows, which is why a cancelled decode still has the rows finished so far.
    auto allocate = [&](const TJpegOutputInfo& info) {
        TImageFormat format = ifTrueColor;
        const TLogPalette* palette = nullptr;
        if (info.Output == TJpegOutput::Indexed) {
            // A grey picture mapped to an owned palette needs ifColor256, since its indexes refer
            // to that palette; without one, the indexes are grey levels and ifGray256 fits.
            format = header.IsGrayscale && !ownMap ? ifGray256 : ifColor256;
            palette = ownMap ? palette_.get() : &info.Palette;
            if (!ownMap) paletteModified_ = true;
        } else if (info.Output == TJpegOutput::BGRK) {
            format = ifTrueColor32;
        }
        bitmap->NewImage(info.Width, info.Height, format, palette);
        return TJpegRowTarget{bitmap->ScanLine(0), bitmap->RowStride()};
    };
    TJpegProgressMonitor monitor([this](int percent, bool redraw, const TRect& band) {
        Report(TProgressStage::psRunning, percent, redraw, band);
    });
    auto finish = [&](int percent) {
        // paletteModified_ may still be set from a load or an assignment, not just from this
        // decode. Until it is cleared through SetPaletteModified, the end of a decode asks for a
        // redraw and signals a change.
        Report(TProgressStage::psEnding, percent, paletteModified_, TRect{});
        if (paletteModified_) const_cast<TJPEGImage*>(this)->Changed();
    };
    try {
        Report(TProgressStage::psStarting, 0, false, TRect{});
        prematureEnd_ = false;
        prematureEnd_ = Coding([&] { return DecodeJpegRows(bytes, size, options, allocate, monitor.Function()); })
                            .PrematureEnd;
    } catch (const EAbort&) {
        // A cancel from the progress handler keeps the rows decoded so far.
    } catch (...) {
        // No cache of a failed decode: the next request tries again and reports the error again.
        finish(0);
        throw;
    }
    // The cache is filled before the final report, so a handler that asks for pixels gets this
    // bitmap instead of starting another decode.
    bitmap_ = std::move(bitmap);
    finish(100);
}

const TBitmap& TJPEGImage::Bitmap() const {
    DecompressCmyk();
    return *bitmap_;
}

void TJPEGImage::Assign(const TGraphic& source) {
    // Without this check, the reset below would destroy the very bitmap that is about to be
    // copied.
    if (&source == this) return;
    if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(&source)) {
        data_ = jpeg->data_;
        bitmap_.reset();
        // The encoded data is shared but the bitmap is copied, so later changes to one picture's
        // pixels do not reach the other.
        if (jpeg->bitmap_) {
            bitmap_ = std::make_unique<TBitmap>();
            bitmap_->Assign(*jpeg->bitmap_);
        }
        paletteModified_ = true;
        Changed();
        return;
    }
    if (const auto* dib = dynamic_cast<const TDibGraphic*>(&source)) {
        NewData();
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->Assign(*dib);
        bitmap_ = std::move(bitmap);
        paletteModified_ = true;
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

bool TJPEGImage::AssignTo(TGraphic& dest) const {
    if (auto* dib = dynamic_cast<TDibGraphic*>(&dest)) {
        dib->Assign(Bitmap());
        return true;
    }
    return TGraphic::AssignTo(dest);
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& rect) const {
    canvas.StretchDraw(rect, Bitmap());
}

bool TJPEGImage::Equals(const TGraphic& other) const {
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(&other);
    if (!jpeg) return false;
    if (data_->Data && jpeg->data_->Data) return data_->Data->Bytes() == jpeg->data_->Data->Bytes();
    // Pixels are not compared: two pictures assigned from equal bitmaps each get their own
    // TJPEGData and count as different until both are encoded.
    return data_ == jpeg->data_;
}

TPaletteHandle TJPEGImage::Palette() const {
    // A decoded bitmap without a palette gives null here; the owned palette is not used as a
    // fallback.
    if (bitmap_) return bitmap_->PaletteCount() ? std::make_shared<const TLogPalette>(bitmap_->Palette()) : nullptr;
    if (palette_) return palette_;
    if (!PaletteDecoding && ScreenBitsPerPixel() <= 8) {
        // Kept in palette_ so that repeated calls return the same handle; a decode with
        // PaletteDecoding off drops it again.
        palette_ = std::make_shared<const TLogPalette>(DefaultPalette(ifColor256));  // the screen's halftone
        return palette_;
    }
    return nullptr;
}

void TJPEGImage::SetPalette(TPaletteHandle palette) {
    if (palette == palette_) return;
    bool dropped = false;
    // Pixels decoded with other colours no longer fit, so the bitmap is dropped and decoded anew
    // on demand. If the colours are equal, only the handle is replaced and no change is signalled.
    if (bitmap_ && !SamePalette(bitmap_->Palette(), palette)) {
        bitmap_.reset();
        dropped = true;
    }
    palette_ = std::move(palette);
    // Signalled after the new palette is stored, so handlers already see it.
    if (dropped) {
        paletteModified_ = true;
        Changed();
    }
}

void TJPEGImage::SaveToClipboardFormat(TDibGraphic& data) const {
    data.Assign(Bitmap());
}

void TJPEGImage::LoadFromClipboardFormat(const TDibGraphic& data) {
    if (bitmap_) bitmap_->Assign(data);
}

void TJPEGImage::LosslessTransform(TLosslessOperation operation) {
    if (!data_ || !data_->Data) return;
    TJpegProgressMonitor monitor([this](int percent, bool redraw, const TRect& band) {
        Report(TProgressStage::psRunning, percent, redraw, band);
    });
    // Runs after success and failure alike: a bitmap decoded earlier is dropped, and the next
    // request decodes whatever data_ then holds.
    auto finish = [&] {
        Report(TProgressStage::psEnding, 0, false, TRect{});
        bitmap_.reset();
        Changed();
    };
    Report(TProgressStage::psStarting, 0, false, TRect{});
    try {
        const TMemoryStream& d = *data_->Data;
        // The output is complete before LoadFromStream replaces data_, to which d refers. A
        // failing transformation therefore leaves the old file in place, and pictures sharing it
        // keep the untransformed one.
        TMemoryStream output(LosslessTransformJpeg(d.Memory(), d.Bytes().size(), operation, monitor.Function()));
        LoadFromStream(output);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

}  // namespace vx
