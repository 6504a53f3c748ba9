#pragma once
// The web-gallery page template of the image model: header, body and footer texts of the album, gallery,
// collection and image pages with the page settings that go with them. No page generator uses it here: it
// is a stored record with its defaults, two grid setters and the migration of an older image-size layout.
#include <string>
#include <vector>

#include "framework/html_resources.h"
#include "framework/picture.h"
#include "framework/xom.h"
#include "imaging/directions.h"
#include "imaging/resize_filters.h"

namespace vx {

class TResizeSettings;
class TFrameDesign;
class TImageCaption;
class TImageCaptions;
class TEffectObjects;

// The pattern bitmap has one pixel per grid cell; a damaged record cannot make it larger than this.
inline constexpr int kMaxPatternSide = 1024;

// The default page texts, each the comma text of its HTML lines.
struct TDefaultPageTexts {
    std::string AlbumHeader, AlbumBody, GalleryHeader, GalleryBody, CollectionHeader, CollectionBody, Footer,
        ImageHeader, ImageBody, ImageFooter;
};
const TDefaultPageTexts& DefaultPageTexts();

class THTMLTemplate : public TXOMObject {
public:
    VX_CLASS_INFO()
    ~THTMLTemplate() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    std::string TemplateName, TemplateHeader, TemplateBody, TemplateFooter;
    TColor TemplateBackColor = 0x003FA7FF;
    std::string ImageHeader, ImageBody, ImageFooter;
    std::string GalleryHeader, GalleryBody, GalleryFooter;
    std::string AlbumHeader, AlbumBody, AlbumFooter;
    std::string CSS;
    int ThumbSize = 100;
    // The older layout: a non-zero ImageSize is moved into ResizeSettings at its first read.
    int ImageSize = 0;
    TImageFormat Format = ifBlackWhite;
    bool Interpolated = false;
    TInterpolationFilter Filter = ifTriangle;
    THTMLResources* Resources = nullptr;
    std::string Inprint;
    TOffSetLocation InprintLocation = olUpperLeft;
    int InprintOffsetX = 10;
    int InprintOffsetY = 5;
    bool InprintWatermark = false;
    std::string ThumbBack, FolderRes;
    std::string HTMLExtension = ".htm";
    std::string HTMLBaseName = "index";
    TColor PasseParToutColor = 0x00F0FBFF;
    int PasseParToutWidth = 0;
    TFrameDesign* FrameDesign = nullptr;
    TFrameDesign* ThumbFrameDesign = nullptr;
    TImageCaption* ImageCaption = nullptr;
    TImageCaptions* ImageCaptions = nullptr;
    bool SquareThumbs = false;
    TPicture* Thumb = nullptr;
    TPicture* Pattern = nullptr;
    TColor ColorScheme1 = 0x00800000, ColorScheme2 = 0x0000FFFF, ColorScheme3 = 0x00FFFFFF, ColorScheme4 = 0x00000000,
           ColorScheme5 = 0x000000FF;
    TEffectObjects* PreBatchEffects = nullptr;
    TEffectObjects* BatchEffects = nullptr;
    std::vector<std::string> PreScript, PostScript;

    int TemplateCols() const { return cols_; }
    int TemplateRows() const { return rows_; }
    // Store the value; the pattern bitmap follows within 0 to kMaxPatternSide.
    void SetTemplateCols(int value);
    void SetTemplateRows(int value);
    TResizeSettings* ResizeSettings();
    void SetResizeSettings(TResizeSettings* value) { resizeSettings_ = value; }

private:
    void FreeOwned();
    int cols_ = 5;
    int rows_ = 4;
    TResizeSettings* resizeSettings_ = nullptr;
};

class THTMLTemplates : public TXOMClassOf<THTMLTemplate> {
public:
    VX_CLASS_INFO()
    THTMLTemplates(std::string name = "", int flags = 0, TPersistent* owner = nullptr)
        : TXOMClassOf<THTMLTemplate>(THTMLTemplate::StaticClass(), std::move(name), flags, owner) {}
};

}  // namespace vx
