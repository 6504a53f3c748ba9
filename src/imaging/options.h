/*
 * Holds the user's options as public members with their default values, together with the
 * enumerations they use. The member initialisers give the fixed defaults, and AfterConstruction
 * adds those that depend on the system or need an object. Other code reads and writes the members
 * directly, while the object model reaches them through the table that StaticClass builds in
 * options.cpp.
 */
#pragma once
// The option record of an image model; every effect processor keeps one for when no model gives options.
#include <cstdint>
#include <vector>

#include "framework/persistent_font.h"
#include "imaging/colour_profile_settings.h"
#include "imaging/directions.h"
#include "platform/graphics/graphic.h"

namespace vx {

// The order must match the name table in options.cpp, as for the three enumerations below. The
// uint8_t base fixes the size of each at one byte.
enum TSlideShowEffectSetting : uint8_t { teNone, teOne, teOneRandom, teRandom };
enum TSlideShowCaptionsType : uint8_t { ctCaption, ctDescription, ctCaptionDesc, ctExif, ctAll, ctNone };
enum TMeasurementSystem : uint8_t { msEnglish, msMetric };
enum TMouseScroll : uint8_t { sbZoom, sbBrowse };
const TEnumType& SlideShowEffectSettingType();
const TEnumType& SlideShowCaptionsTypeType();
const TEnumType& MeasurementSystemType();
const TEnumType& MouseScrollType();

// The system's window colour, as a system-colour reference.
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005);

// Owns the caption font and the two colour-profile settings by raw pointer. A member-wise copy
// would share these pointers and free them twice, so values have to be carried over one by one.
class TOptions : public TXOMObject {
public:
    VX_CLASS_INFO()
    ~TOptions() override;
    // Needed before the three object pointers can be used; until it has run they are null and
    // TempLoc is empty.
    void AfterConstruction() override;

    // Members down to UseReadAhead are registered by name, so renaming one also changes the name
    // of its property.
    int ThumbSize = 120;
    int ThumbSpacing = 20;
    int ThumbSpacingY = 20;
    int InnerThumbSpacing = 10;
    int MiniThumbSize = 32;
    // JPGQuality and JPGSaveQuality are independent options with different defaults; changing one
    // does not affect the other.
    int JPGQuality = 85;
    int JPGSaveQuality = 98;
    int ThumbQuality = 85;
    bool LeaveFootprint = true;
    int SlideShowSpeed = 5;
    bool SlideShowTimeCritical = false;
    TColor SlideShowBackground = clBlack;
    bool SelectOnClick = false;
    bool OpenLastFile = true;
    bool CenterImage = false;
    // Empty only until AfterConstruction sets it to the temporary folder.
    std::string TempLoc;
    std::string PreferedFolder;
    std::string PreferedRoot;
    bool SlideShowLoop = true;
    int SlideShowEffect = 127;
    TSlideShowEffectSetting SlideShowEffectSetting = teOne;
    bool SlideShowCaptions = true;
    // Created in AfterConstruction as bold white Arial at size 10 and freed by the destructor.
    // Change the font's settings rather than the pointer.
    TPersistentFont* SlideShowCaptionsFont = nullptr;
    TColor SlideShowCaptionsColor = 0x800000;
    TOffSetLocation SlideShowCaptionsPosition = olLowerCentered;
    TSlideShowCaptionsType SlideShowCaptionsType = ctCaption;
    bool SlideShowCropToRatio = false;
    TColor ThumbBackColor = RGB(234, 234, 234);
    TColor ImageBackColor = RGB(74, 74, 74);
    // A system-colour reference, unlike the RGB values above it, so it has to be resolved before
    // its bytes are used as red, green and blue.
    TColor CollectionBackColor = clWindow;
    bool ThumbShowCatalogInd = true;
    bool ThumbShowMenuInd = true;
    bool ThumbShowDateInd = true;
    bool ThumbShowSpeakerInd = true;
    bool ThumbShowPreviewInd = true;
    bool ThumbShowVersionInd = true;
    bool ThumbShowPreviewPaused = false;
    bool ThumbShowOnlineInd = true;
    bool ThumbCreateExifOrientated = true;
    int ThumbShape = 0;
    bool ThumbShowInfoTip = false;
    bool ThumbSpotReading = false;
    bool ThumbBufferToCatalog = true;
    bool DeleteToTrashBin = true;
    bool ConfirmDelete = true;
    bool JPGHotReading = true;
    int ThumbShapeSelected = 1;
    bool ThumbFrame = false;
    std::string PersonalName;
    std::string PersonalEMail;
    std::string PersonalWebSite;
    std::string PersonalCompany;
    std::string PersonalPhone;
    std::string PersonalAddress;
    // One string per line of the notes.
    std::vector<std::string> PersonalNotes;
    TMeasurementSystem MeasurementSystem = msEnglish;
    bool UseAntiAliasing = true;
    bool CatalogShowBestStar = true;
    bool CatalogShowSubs = false;
    bool CatalogStoreAsIPTC = false;
    bool CatalogAutoStoreExif = false;
    bool CatalogAutoStoreIPTC = false;
    bool CatalogAutoStoreLabel = false;
    bool CatalogAutoStoreExt = false;
    bool CatalogAutoTimeline = false;
    // These initial entries are ordinary list contents; a stored list replaces them as a whole and
    // does not add to them.
    std::vector<std::string> CatalogAutoExifList{"Model", "ISOSpeedRatings"};
    std::vector<std::string> CatalogAutoIPTCList{"City"};
    std::vector<std::string> CatalogAutoLabelList;
    // Starts empty here and is filled with the known graphic extensions in AfterConstruction.
    std::vector<std::string> CatalogAutoExtList;
    bool CatalogShowCount = true;
    bool CatalogShowQualified = false;
    bool UseMAPI = true;
    std::string SMTPServerName;
    int SMTPPort = 25;
    bool SMTPLogon = false;
    std::string SMTPUserName;
    // No mail password is kept: an old file's value is read and dropped, and it is always written empty.
    std::string SMTPPassword() const { return std::string(); }
    // Ignores its argument, but has to exist because the property is registered with a getter and
    // a setter.
    void SetSMTPPassword(const std::string&) {}
    bool StoreAsIPTC = true;
    TMouseScroll MouseScroll = sbZoom;
    bool UseMonitorLMX = true;
    // Created in AfterConstruction whatever UseMonitorLMX says, so the switch can be turned on
    // later without creating anything; the printer's pair works the same way.
    TLMXSettings* LMXMonitorSettings = nullptr;
    bool UsePrinterLMX = true;
    TLMXSettings* LMXPrinterSettings = nullptr;
    std::vector<std::string> CatalogFolders;
    std::vector<std::string> FavoriteFolders;
    bool FastRAWLoading = true;
    int RecursiveReadLevels = 2;
    // The doubled backslashes are C++ escapes: the stored text begins with
    // %FilePath\Edited\%FileName and holds single ones.
    std::string SaveAsFileMask = "%FilePath\\Edited\\%FileName (#system:yyyy-#system:mm-#system:dd).%FileExtension";
    bool SlideShowManual = false;
    bool ShowUpFolder = true;
    int MediumImageWidth = 640;
    bool UseReadAhead = true;
};

}  // namespace vx
