// The library's picture work for the main road.
#include "app/picture_steps.h"

#include <filesystem>

#include "imaging/convolution_transform.h"
#include "imaging/frame_render.h"
#include "imaging/resize_transform.h"
#include "platform/graphics/graphic_registry.h"
#include "platform/rtl/numeric.h"

namespace vx {

TPoint ProportionalSize(int pw, int ph, int side) {
    if (pw <= 0 || ph <= 0) return {pw, ph};
    int tw, th;
    if (pw > ph) {
        tw = side;
        th = static_cast<int>(Round(static_cast<long double>(ph) / pw * side));
    } else {
        tw = static_cast<int>(Round(static_cast<long double>(pw) / ph * side));
        th = side;
    }
    // Small pictures are not enlarged.
    if (pw <= tw && ph <= th) return {pw, ph};
    return {std::max(1, tw), std::max(1, th)};
}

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

void TLibraryPictureSteps::Resize(const TDibGraphic& source, TDibGraphic& dest, int longestSide, int method) {
    const TPoint size = ProportionalSize(source.Width(), source.Height(), longestSide);
    if (size.X == source.Width() && size.Y == source.Height()) {
        dest.Assign(source);
        return;
    }
    TResizeTransform resize;
    resize.Width = size.X;
    resize.Height = size.Y;
    resize.Interpolate = method == 1 || method == 2;
    resize.Filter = method == 2 ? ifBSpline : ifLanczos3;
    resize.ApplyOnDest(source, dest);
}

void TLibraryPictureSteps::Sharpen(TDibGraphic& picture, int amount) {
    TSharpenTransform sharpen;
    sharpen.Amount = static_cast<uint8_t>(amount);
    sharpen.Apply(picture);
}

void TLibraryPictureSteps::Frame(TDibGraphic& picture, const TFrameDesign& design) {
    TBitmap framed;
    ApplyFrameDesign(design, picture, framed);
    picture.SwapImage(framed);
}

}  // namespace vx
