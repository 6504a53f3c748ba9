#pragma once
// TJPEGImage: a JPEG picture kept in its encoded form and decoded into a bitmap only when pixels are needed.
// Pictures assigned from one another share the encoded data (TJPEGData); decoding is a cache of it. Besides
// ordinary JPEG files it decodes CMYK and YCCK files into their colours and performs the seven lossless
// transformations on the encoded data, keeping every extra segment of the file.
//
// A picture is in one of three states: encoded only (after a load or a lossless transformation), encoded and
// decoded (after the first request for pixels), bitmap only (after assignment from a bitmap: no data until
// SaveToStream encodes it).
#include <cstdint>
#include <memory>

#include "imaging/jpeg_data.h"
#include "imaging/jpeg_errors.h"
#include "imaging/jpeg_lossless.h"
#include "platform/graphics/dib_graphic.h"

namespace vx {

// A palette handle: null stands for none. Handles are compared by identity, palettes by their colours.
using TPaletteHandle = std::shared_ptr<const TLogPalette>;

class TJPEGImage : public TGraphic {
public:
    TJPEGImage();
    ~TJPEGImage() override;

    std::string ClassName() const override { return "TJPEGImage"; }

    // Coding settings. PaletteDecoding starts from the screen (see InitJpegImage).
    bool BlockSmoothing = true;
    bool PaletteDecoding;
    int Quality = 90;
    // Every load sets it to whether the stream has more than one scan.
    bool Progressive = false;

    int Width() const override;
    int Height() const override;
    // Raise EInvalidGraphicOperation: a JPEG picture cannot be resized in place.
    void SetWidth(int width);
    void SetHeight(int height);
    bool Empty() const override;
    bool IsCmyk() const { return data_->IsCmyk; }

    // Loads the rest of the stream (no pixels are decoded).
    void LoadFromStream(TStream& stream) override;
    // Encodes the bitmap first when there is no encoded data, then writes the encoded file.
    void SaveToStream(TStream& stream) override;

    // The picture inside a component stream: a 32-bit byte count, then that many bytes of JPEG file. Writing
    // does not encode: without data the count is 0 and no bytes follow. Reading checks the count against what
    // remains of the stream before anything changes.
    void ReadData(TStream& stream);
    void WriteData(TStream& stream) const;

    // From a TJPEGImage: share its data and copy its decoded bitmap. From a bitmap (any pixel container): fresh
    // empty data and a copy of the bitmap, encoded only when needed. The coding settings are not copied.
    void Assign(const TGraphic& source) override;
    // A pixel-container destination gets the decoded bitmap (decoding first when needed).
    bool AssignTo(TGraphic& dest) const override;
    void Draw(TCanvas& canvas, const TRect& rect) const override;

    // False for anything but a TJPEGImage; with encoded data on both sides, whether the files are the same
    // bytes; otherwise whether both share one TJPEGData.
    bool Equals(const TGraphic& other) const;

    // The decoded bitmap's palette; else the owned palette; else, on a screen of at most 8 bits per pixel with
    // PaletteDecoding off, a new halftone palette that becomes the owned one; else null.
    TPaletteHandle Palette() const;
    void SetPalette(TPaletteHandle palette);
    bool PaletteModified() const { return paletteModified_; }
    void SetPaletteModified(bool modified) { paletteModified_ = modified; }

    // Clipboard formats: the clipboard's bitmap data is handed over as a pixel container. Saving gives the
    // decoded bitmap (decoding first when needed); loading replaces the decoded bitmap, and does nothing when
    // there is none.
    void SaveToClipboardFormat(TDibGraphic& data) const;
    void LoadFromClipboardFormat(const TDibGraphic& data);

    // Transforms the encoded data without decoding it (nothing happens without data). On failure the data stay
    // as they were, the decoded bitmap is dropped and the exception propagates.
    void LosslessTransform(TLosslessOperation operation);

    // The shared encoded data (always present).
    const TJPEGDataRef& JPEGData() const { return data_; }
    // The decoded bitmap, or null while there is none.
    const TBitmap* DecodedBitmap() const { return bitmap_.get(); }
    // The decoded bitmap, decoding first when needed (an empty bitmap when there is nothing to decode).
    const TBitmap& Bitmap() const;
    // Whether the last decode ran out of data before the end of image (what was there is decoded).
    bool PrematureEnd() const { return prematureEnd_; }

private:
    void LoadJpegData(TStream& stream, int64_t count);
    void EnsureEncoded();
    void EncodeBitmap();
    void DecompressCmyk() const;
    void NewData();
    // Progress on a const picture: decoding happens behind const accessors.
    void Report(TProgressStage stage, int percent, bool redraw, const TRect& rect) const;

    TJPEGDataRef data_;
    mutable std::unique_ptr<TBitmap> bitmap_;
    mutable TPaletteHandle palette_;
    mutable bool paletteModified_ = false;
    mutable bool prematureEnd_ = false;
};

// Bits per pixel times colour planes of the screen (24 when there is no screen to ask).
int ScreenBitsPerPixel();

// Unit start-up: the PaletteDecoding default from the screen (on when it has at most 8 bits per pixel), and
// TJPEGImage registered as the picture class of "jpeg" and "jpg" ("JPEG Image File"). Run it after the
// built-in formats are registered, so that the entries keep their place and container class.
void InitJpegImage();
// Unit shutdown: the registration is taken back.
void DoneJpegImage();
bool DefaultPaletteDecoding();

}  // namespace vx
