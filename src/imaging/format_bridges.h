#pragma once
// The picture classes of the image library for Photoshop and Paint Shop Pro files and the placeholder format:
// each can show the JPEG preview its file embeds instead of decoding the file.
#include "platform/codecs/ppm_graphic.h"
#include "platform/graphics/dib_graphic.h"

namespace vx {

// The least pixel count of an embedded preview that stands in for the picture.
inline constexpr int64_t kPsdPreviewMinPixels = 76800;  // 320 x 240
inline constexpr int64_t kPspPreviewMinPixels = 9600;   // 120 x 80

class TEnPsdGraphic : public TDibGraphic {
public:
    std::string ClassName() const override { return "TEnPsdGraphic"; }

    // Nothing happens when the file does not exist. With Preview, an embedded JPEG above the minimum is shown
    // instead of the merged picture.
    void LoadFromFile(const std::string& path) override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    bool Preview = false;
};

class TEnPspGraphic : public TDibGraphic {
public:
    std::string ClassName() const override { return "TEnPspGraphic"; }

    // As TEnPsdGraphic, with the Paint Shop Pro minimum.
    void LoadFromFile(const std::string& path) override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    bool Preview = false;
};

// Fractal files are not read: the picture is the program's built-in "STNBITMAP".
class TStnGraphic : public TPpmGraphic {
public:
    std::string ClassName() const override { return "TStnGraphic"; }

    void LoadFromFile(const std::string& path) override;
    void LoadFromStream(TStream& stream) override;
};

}  // namespace vx
