/*
 * Builds, registers and releases the stored web page template. DefaultPageTexts puts the default
 * texts together once from small HTML helpers, and AfterConstruction copies them into a new
 * template before it creates the sub-objects that FreeOwned later releases. The grid size is held
 * both as numbers and as the pixel size of the pattern bitmap, and the two setters carry a change
 * from the first to the second. Reading ResizeSettings may also change the template, because it
 * moves an older image size over.
 */
#include "imaging/html_template.h"

#include <algorithm>

#include "framework/public_unit.h"
#include "framework/translation.h"
#include "imaging/captions.h"
#include "imaging/detail/field_props.h"
#include "imaging/effect_objects.h"
#include "imaging/frame_design.h"
#include "imaging/settings_enums.h"
#include "imaging/settings_objects.h"
#include "platform/codecs/png_graphic.h"
#include "platform/persist/class_builder.h"
#include "platform/rtl/string_list.h"

namespace vx {

namespace {

// Packs the lines into one string, because the template keeps each page section in a single string
// field.
std::string CommaText(const std::vector<std::string>& lines) {
    TStringList list;
    list.AddStrings(lines);
    return list.CommaText();
}

// The bracketed previous and next links shared by the footers.
const char* const kPageLinks =
    "%PreviousPageExists[ <a href=\"%PreviousPageFileName\">previous page</a> ]&nbsp;&nbsp;%/PreviousPageExists "
    "%NextPageExists[ <a href=\"%NextPageFileName\">next page</a> ]%/NextPageExists";

// Leaves html, body and center open for the footer text to close, so a tag added here needs its
// partner there. Only the image page passes false and goes without the style sheet link.
std::vector<std::string> Head(const std::string& title, bool styleSheet) {
    std::vector<std::string> lines = {"<html>", "<head>", "<title>" + title + "</title>"};
    if (styleSheet) lines.push_back("<link rel=\"stylesheet\" type=\"text/css\" href=\"%CSSFileName\">");
    lines.insert(lines.end(), {"</head>", "<body bgcolor=\"%BackgroundColor\">", "<center>"});
    return lines;
}

std::vector<std::string> Entry(const std::string& link, const std::string& alt) {
    return {"%<tr>",
            "<td align=\"center\"><a href=\"" + link + "\"><img src=\"%ThumbFileName\" border=\"0\" alt=\"" + alt +
                "\"></a></td>",
            "%</tr>"};
}

// Takes the first list by value, so the temporary that Head returns is extended in place instead
// of being copied.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Left open by the album, gallery and collection headers; the first line of Footer closes it.
const std::string kGridOpen = "<table border=\"0\" cellspacing=\"5\" cellpadding=\"5\">";

}  // namespace

const TDefaultPageTexts& DefaultPageTexts() {
    static const TDefaultPageTexts texts = [] {
        TDefaultPageTexts t;
        t.AlbumHeader =
            CommaText(Join(Head("Album - %AlbumName", true), {"<h1>Photo Album %AlbumName</h1>", kGridOpen}));
        t.AlbumBody = CommaText(Entry("%GalleryFileName", "%GalleryName - %Collections collections"));
        // The link up to the album stands between an opening and a closing %AlbumExists marker;
        // the collection header brackets its gallery link in the same way.
        t.GalleryHeader =
            CommaText(Join(Head("Gallery - %GalleryName", true),
                           {"%AlbumExists", "<h2>Photo Album <a href=\"%AlbumFileName\">%AlbumName</a></h2><br>",
                            "%/AlbumExists", "<h1>Photo Gallery %GalleryName</h1>", kGridOpen}));
        t.GalleryBody = CommaText(Entry("%CollectionFileName", "%CollectionName - %Images images"));
        t.CollectionHeader = CommaText(
            Join(Head("Collection - %CollectionName", true),
                 {"%GalleryExists", "<h2>Photo Gallery <a href=\"%GalleryFileName\">%GalleryName</a></h2><br>",
                  "%/GalleryExists", "<h1>Photo Collection %CollectionName</h1>", kGridOpen}));
        t.CollectionBody = CommaText(Entry("%FullImageHTMLFileName", "%ImageDimension (%ImageFileSize)"));
        t.Footer = CommaText({"</table>", kPageLinks, "</center>", "</body>", "</html>"});
        // The image page has one bordered table that spans its three texts: the header opens it,
        // header, body and footer each add whole rows, and the footer closes it. The tags balance
        // only when the three are joined in that order.
        t.ImageHeader = CommaText(Join(
            Head("%ImageName", false),
            {"<table border=\"1\">", "<tr><td bgcolor=\"%Color3\">",
             "<table><tr><td>%ImageName</td><td>&nbsp;<a href=\"%CollectionFileName\">%CollectionName</a></td></tr>"
             "</table>",
             "</td></tr>"}));
        t.ImageBody =
            CommaText({"<tr><td align=\"center\">",
                       "<table><tr><td align=\"center\"><img src=\"%ImageFileName\" border=\"0\" alt=\"\"></td></tr>",
                       "<tr><td align=\"center\">%ImageDescription</td></tr></table>", "</td></tr>"});
        // The shared Footer does not fit here, because the page links need a table row of their
        // own before the table is closed.
        t.ImageFooter = CommaText({"<tr><td align=\"center\">" + std::string(kPageLinks) + "</td></tr>", "</table>",
                                   "</center>", "</body>", "</html>"});
        return t;
    }();
    return texts;
}

const TClassInfo& THTMLTemplate::StaticClass() {
    static const TClassInfo& info = [] {
        using T = THTMLTemplate;
        TClassBuilder<T> b("THTMLTemplate", &TXOMObject::StaticClass());
        VX_STR_FIELD(b, T, TemplateName);
        VX_STR_FIELD(b, T, TemplateHeader);
        VX_STR_FIELD(b, T, TemplateBody);
        VX_STR_FIELD(b, T, TemplateFooter);
        VX_FIELD(b, Int, T, TemplateBackColor);
        // The grid goes through setters instead of plain fields, so that a value set by property
        // name also resizes the pattern bitmap.
        b.Int("TemplateCols", &T::TemplateCols, &T::SetTemplateCols);
        b.Int("TemplateRows", &T::TemplateRows, &T::SetTemplateRows);
        VX_STR_FIELD(b, T, ImageHeader);
        VX_STR_FIELD(b, T, ImageBody);
        VX_STR_FIELD(b, T, ImageFooter);
        VX_STR_FIELD(b, T, GalleryHeader);
        VX_STR_FIELD(b, T, GalleryBody);
        VX_STR_FIELD(b, T, GalleryFooter);
        VX_STR_FIELD(b, T, AlbumHeader);
        VX_STR_FIELD(b, T, AlbumBody);
        VX_STR_FIELD(b, T, AlbumFooter);
        VX_STR_FIELD(b, T, CSS);
        VX_FIELD(b, Int, T, ThumbSize);
        VX_FIELD(b, Int, T, ImageSize);
        VX_ENUM_FIELD(b, TImageFormat, ImageFormatType(), T, Format);
        VX_FIELD(b, Bool, T, Interpolated);
        VX_ENUM_FIELD(b, TInterpolationFilter, InterpolationFilterType(), T, Filter);
        // The getter receives a const object, yet ResizeSettings may move an older ImageSize over
        // as it reads; hence the const_cast.
        b.Obj<TResizeSettings>(
            "ResizeSettings", [](const T& t) { return const_cast<T&>(t).ResizeSettings(); }, &T::SetResizeSettings,
            true);
        // No setter: the property hands out the object that AfterConstruction made and does not
        // take another.
        b.Obj<THTMLResources>(
            "Resources", [](const T& t) { return t.Resources; }, nullptr, true);
        VX_STR_FIELD(b, T, Inprint);
        VX_ENUM_FIELD(b, TOffSetLocation, OffSetLocationType(), T, InprintLocation);
        VX_FIELD(b, Int, T, InprintOffsetX);
        VX_FIELD(b, Int, T, InprintOffsetY);
        VX_FIELD(b, Bool, T, InprintWatermark);
        VX_STR_FIELD(b, T, ThumbBack);
        VX_STR_FIELD(b, T, FolderRes);
        VX_STR_FIELD(b, T, HTMLExtension);
        VX_STR_FIELD(b, T, HTMLBaseName);
        VX_FIELD(b, Int, T, PasseParToutColor);
        VX_FIELD(b, Int, T, PasseParToutWidth);
        b.Obj<TFrameDesign>(
            "FrameDesign", [](const T& t) { return t.FrameDesign; }, nullptr, true);
        b.Obj<TFrameDesign>(
            "ThumbFrameDesign", [](const T& t) { return t.ThumbFrameDesign; }, nullptr, true);
        b.Obj<TImageCaption>(
            "ImageCaption", [](const T& t) { return t.ImageCaption; }, nullptr, true);
        b.Obj<TImageCaptions>(
            "ImageCaptions", [](const T& t) { return t.ImageCaptions; }, nullptr, true);
        VX_FIELD(b, Bool, T, SquareThumbs);
        b.Obj<TPicture>(
            "Thumb", [](const T& t) { return t.Thumb; }, nullptr, true);
        b.Obj<TPicture>(
            "Pattern", [](const T& t) { return t.Pattern; }, nullptr, true);
        VX_FIELD(b, Int, T, ColorScheme1);
        VX_FIELD(b, Int, T, ColorScheme2);
        VX_FIELD(b, Int, T, ColorScheme3);
        VX_FIELD(b, Int, T, ColorScheme4);
        VX_FIELD(b, Int, T, ColorScheme5);
        b.Obj<TEffectObjects>(
            "PreBatchEffects", [](const T& t) { return t.PreBatchEffects; }, nullptr, true);
        b.Obj<TEffectObjects>(
            "BatchEffects", [](const T& t) { return t.BatchEffects; }, nullptr, true);
        b.Strings(
            "PreScript", [](const T& t) { return t.PreScript; },
            [](T& t, const std::vector<std::string>& v) { t.PreScript = v; });
        b.Strings(
            "PostScript", [](const T& t) { return t.PostScript; },
            [](T& t, const std::vector<std::string>& v) { t.PostScript = v; });
        // std::cref keeps the lambda from returning a copy, so info refers to the registered class
        // itself.
        return std::cref(b.Register());
    }();
    return info;
}

namespace {
// TColor keeps red in the low byte; the bitmap takes $00RRGGBB.
uint32_t PackedRgb(TColor c) {
    const uint32_t v = static_cast<uint32_t>(c);
    // Swaps the outer bytes and leaves green in place: 0x00FF973F becomes 0x003F97FF.
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}
}  // namespace

void THTMLTemplate::AfterConstruction() {
    TXOMObject::AfterConstruction();
    const TDefaultPageTexts& d = DefaultPageTexts();
    // The plain Template texts are those of the collection page. Collection, gallery and album
    // pages share one footer.
    TemplateHeader = d.CollectionHeader;
    TemplateBody = d.CollectionBody;
    TemplateFooter = d.Footer;
    ImageHeader = d.ImageHeader;
    ImageBody = d.ImageBody;
    ImageFooter = d.ImageFooter;
    GalleryHeader = d.GalleryHeader;
    GalleryBody = d.GalleryBody;
    GalleryFooter = d.Footer;
    AlbumHeader = d.AlbumHeader;
    AlbumBody = d.AlbumBody;
    AlbumFooter = d.Footer;

    resizeSettings_ = Construct<TResizeSettings>();
    resizeSettings_->Width = 480;
    resizeSettings_->Height = 480;
    resizeSettings_->Proportional = true;
    resizeSettings_->Format = ifTrueColor;
    resizeSettings_->Filter = ifTriangle;
    resizeSettings_->Interpolated = false;
    // The list objects take this template as their owner, while the single objects are created
    // without one. FreeOwned releases both kinds.
    Resources = Construct<THTMLResources>("HTML Resources", 0, this);
    FrameDesign = Construct<TFrameDesign>();
    FrameDesign->SetFrameName(_("Image Frame"));
    FrameDesign->SetFramingStyle(frAdditive);
    ThumbFrameDesign = Construct<TFrameDesign>();
    ThumbFrameDesign->SetFrameName(_("Thumb Frame"));
    ThumbFrameDesign->SetFramingStyle(frFit);
    ImageCaption = Construct<TImageCaption>();
    ImageCaptions = Construct<TImageCaptions>("", 0, this);
    PreBatchEffects = Construct<TEffectObjects>("", 0, this);
    BatchEffects = Construct<TEffectObjects>("", 0, this);

    Thumb = Construct<TPicture>();
    {
        TMemoryStream png;
        LoadResourceToStream("NEWTEMPLATE", "BITMAP", &png);
        auto bitmap = std::make_unique<TBitmap>();
        // When the resource yields no bytes, Thumb still gets a graphic, an empty bitmap.
        if (png.Size() > 0) {
            TPngGraphic decoded;
            decoded.LoadFromStream(png);
            bitmap->Assign(decoded);
            if (bitmap->ImageFormat() != ifColor256) bitmap->ConvertTo(ifColor256);
        }
        Thumb->SetGraphic(std::move(bitmap));
    }
    Pattern = Construct<TPicture>();
    auto pattern = std::make_unique<TBitmap>();
    pattern->SetSize(cols_, rows_);
    for (int y = 0; y < rows_; ++y)
        for (int x = 0; x < cols_; ++x) pattern->SetPixelColor(x, y, PackedRgb(0x00FF973F));
    Pattern->SetGraphic(std::move(pattern));
}

// Runs twice for a template that goes through BeforeDestruction, the second time from the
// destructor, so each pointer must be null once its object is released.
void THTMLTemplate::FreeOwned() {
    FreeAndNil(Resources);
    FreeAndNil(Thumb);
    FreeAndNil(Pattern);
    FreeAndNil(FrameDesign);
    FreeAndNil(ThumbFrameDesign);
    FreeAndNil(ImageCaption);
    FreeAndNil(ImageCaptions);
    FreeAndNil(resizeSettings_);
    FreeAndNil(BatchEffects);
    FreeAndNil(PreBatchEffects);
    PreScript.clear();
    PostScript.clear();
}

void THTMLTemplate::BeforeDestruction() {
    TXOMObject::BeforeDestruction();
    FreeOwned();
}

THTMLTemplate::~THTMLTemplate() {
    FreeOwned();  // also for an object whose BeforeDestruction never ran
}

namespace {
// Returns null while there is no Pattern, as before AfterConstruction has made it; the setters
// then only store their number. A picture without a graphic is given an empty bitmap first, so
// that there is something to resize.
TDibGraphic* PatternBitmap(TPicture* pattern) {
    if (!pattern) return nullptr;
    if (!pattern->Graphic()) pattern->SetGraphic(std::make_unique<TBitmap>());
    return pattern->Graphic();
}
}  // namespace

// Only the bitmap side is clamped: 5000 gives cols_ 5000 and a bitmap 1024 wide, and -3 gives
// cols_ -3 and width 0.
void THTMLTemplate::SetTemplateCols(int value) {
    cols_ = value;
    if (TDibGraphic* b = PatternBitmap(Pattern)) b->SetSize(std::clamp(value, 0, kMaxPatternSide), b->Height());
}

// Takes the width from the bitmap and not from cols_, since cols_ may lie outside the permitted
// range.
void THTMLTemplate::SetTemplateRows(int value) {
    rows_ = value;
    if (TDibGraphic* b = PatternBitmap(Pattern)) b->SetSize(b->Width(), std::clamp(value, 0, kMaxPatternSide));
}

// With ImageSize 640 the first read sets width and height to 640, copies Format, Filter and
// Interpolated, and zeroes ImageSize. Later reads return the settings untouched, so edits made to
// them in the meantime are not overwritten.
TResizeSettings* THTMLTemplate::ResizeSettings() {
    if (ImageSize != 0 && resizeSettings_) {
        resizeSettings_->Width = ImageSize;
        resizeSettings_->Height = ImageSize;
        resizeSettings_->Format = Format;
        resizeSettings_->Filter = Filter;
        resizeSettings_->Interpolated = Interpolated;
        ImageSize = 0;
    }
    return resizeSettings_;
}

const TClassInfo& THTMLTemplates::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<THTMLTemplates>("THTMLTemplates", &TXOMClass::StaticClass()).Register();
    return info;
}

}  // namespace vx
