// The library's picture work for the main road.
#include "app/picture_steps.h"

#include <filesystem>

#include "imaging/effect_processor.h"
#include "imaging/image_item.h"
#include "imaging/resize_transform.h"
#include "platform/graphics/graphic_registry.h"
#include "platform/rtl/numeric.h"

namespace vx {

TPoint ProportionalSize(int pw, int ph, int side) {
    if (pw <= 0 || ph <= 0) return {pw, ph};
    using X = long double;
    if (pw > ph) return {side, static_cast<int>(Round(X(ph) / X(pw) * side))};
    return {static_cast<int>(Round(X(pw) / X(ph) * side)), side};
}

TLibraryPictureSteps::TLibraryPictureSteps() : processor_(std::make_unique<TEffectProcessor>(nullptr, false)) {}

TLibraryPictureSteps::~TLibraryPictureSteps() = default;

TLoadedPicture TLibraryPictureSteps::Load(const std::string& path) {
    TLoadedPicture out;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        out.Placeholder = true;
        out.Reason = "File not found";
        out.Picture = std::make_unique<TDibGraphic>();
        return out;
    }
    try {
        std::unique_ptr<TDibGraphic> picture = CreateGraphicForFile(path);
        if (!picture) picture = std::make_unique<TDibGraphic>();
        picture->LoadFromFile(path);
        if (picture->Empty()) throw EEnvisionError("The picture is empty");
        out.Picture = std::move(picture);
    } catch (const std::exception& e) {
        out.Placeholder = true;
        out.Reason = e.what();
        out.Picture = std::make_unique<TDibGraphic>();
    }
    return out;
}

// As the effect processor resizes with fresh resize settings (proportional, automatic side, small pictures
// enlarged, interpolated results in 24 bits), but from the loaded picture into a new one, so that the
// window's backup keeps the loaded pixels without a copy.
void TLibraryPictureSteps::Resize(const TDibGraphic& source, TDibGraphic& dest, int longestSide, int method) {
    const TPoint size = ProportionalSize(source.Width(), source.Height(), longestSide);
    if (size.X < 1 || size.Y < 1) throw EEnvisionError("Destination graphic too small");
    TResizeTransform resize;
    resize.Width = size.X;
    resize.Height = size.Y;
    resize.Interpolate = method == 1 || method == 2;
    if (resize.Interpolate) {
        resize.Filter = method == 2 ? ifBSpline : ifLanczos3;
        resize.ChangeFormat = source.ImageFormat() != ifTrueColor;
        resize.ImageFormat = ifTrueColor;
    }
    resize.ApplyOnDest(source, dest);
}

void TLibraryPictureSteps::Sharpen(TImageItem& item, int amount) {
    processor_->Sharpen(&item, static_cast<uint8_t>(amount));
}

void TLibraryPictureSteps::Frame(TImageItem& item, const TFrameDesign& design) {
    processor_->Frame(&item, design);
}

}  // namespace vx
