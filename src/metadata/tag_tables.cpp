// The dictionary's tables: one constant array each, rows in the order the program has always listed them.
// Texts (names, labels, value-name lists) are kept exactly, irregular items included, because stored
// captions, macros and dumps refer to them.
#include "metadata/tag_dictionary.h"

namespace vx {
namespace {

// Builds a row for every table except the IPTC one and those made with Same. The defaults are
// empty strings, not null pointers, so the text fields can be read as C strings without a check.
// Arguments are positional: a row that needs only a format still passes "" for the label and the
// value names, as XResolution does. Each row in these tables sets at most one of value names,
// format and formatter, so no row depends on which of them would win.
constexpr TTagEntry Row(uint16_t tag, const char* name, const char* desc = "", const char* values = "",
                        const char* format = "", TTagFormatter formatter = nullptr) {
    // The initializer follows the member order of TTagEntry. Name, Description, ValueNames and
    // Format share one type, so reordering those members would still compile and would silently
    // put labels where formats belong.
    return TTagEntry{0, tag, name, desc, values, format, 0, formatter};
}

// The record number is stored beside the dataset number but is not part of what look-ups compare,
// so two records that use the same dataset number are told apart only by row order or by a caller
// that checks Record itself.
constexpr TTagEntry Iptc(uint16_t record, uint16_t dataset, const char* name, const char* desc, int32_t maxLength) {
    // IPTC values are shown as plain text, hence no value names, format or formatter. The maximum
    // length is the one field that only these rows fill.
    return TTagEntry{record, dataset, name, desc, "", "", maxLength, nullptr};
}

// Casio, Fujifilm, Seiko and Sanyo rows carry their name as label too.
constexpr TTagEntry Same(uint16_t tag, const char* name, const char* values = "") {
    // Label() would fall back to the name anyway; passing it twice also fills Description for code
    // that reads that field directly. There is no parameter for a format or a formatter, so a row
    // that needs one has to be built with Row.
    return TTagEntry{0, tag, name, name, values, "", 0, nullptr};
}

// TIFF, Exif, interoperability and thumbnail tags share this table. It is not sorted throughout,
// since number 0 stands last, so a binary search over it would fail. Some names occur twice under
// different numbers, such as FlashEnergy at 37387 and 41483; a name search that stops at the first
// match finds the lower one. The two SensingMethod rows have different value lists, where 1 is
// "Not defined" at 37399 but "Monochrome Area" at 41495, so they cannot share one. Flash values
// combine bits: adding 64 to 1 (Fired) gives 65, Fired with Red-eye Reduction.
constexpr TTagEntry kExif[] = {
    Row(1, "InteroperabilityIndex"),
    Row(2, "InteroperabilityVersion"),
    Row(11, "ACDComment"),
    Row(254, "NewSubfileType"),
    Row(255, "SubfileType"),
    Row(256, "ImageWidth", "Image Width"),
    Row(257, "ImageLength", "Image Length"),
    Row(258, "BitsPerSample"),
    Row(259, "Compression", "", "6:Jpeg,3:Uncompressed,1:TIFF"),
    Row(262, "PhotometricInterpretation", "", "1:Monochrome, 2:RGB, 6:YCbCr"),
    Row(266, "FillOrder"),
    Row(269, "DocumentName"),
    Row(270, "ImageDescription", "Image Description"),
    Row(271, "Make", "Camera Maker"),
    Row(272, "Model", "Camera Model"),
    Row(273, "StripOffsets"),
    Row(274, "Orientation", "", "1:Normal,3:Rotated 180°,6:CounterClockwise 90°,8:Clockwise 90°"),
    Row(277, "SamplesPerPixel"),
    Row(278, "RowsPerStrip"),
    Row(279, "StripByteCounts"),
    Row(280, "MinSampleValue"),
    Row(281, "MaxSampleValue"),
    Row(282, "XResolution", "", "", "%5.2f"),
    Row(283, "YResolution", "", "", "%5.2f"),
    Row(284, "PlanarConfiguration"),
    Row(285, "PageName"),
    Row(286, "XPosition"),
    Row(287, "YPosition"),
    Row(288, "FreeOffsets"),
    Row(289, "FreeByteCounts"),
    Row(290, "GrayReponseUnit"),
    Row(291, "GrayReponseCurve"),
    Row(292, "T4Options"),
    Row(293, "T6Options"),
    Row(296, "ResolutionUnit", "Resolution Unit", "1:None Specified,2:Inch,3:Centimeter"),
    Row(297, "PageNumber"),
    Row(301, "TransferFunction"),
    Row(305, "Software"),
    Row(306, "DateTime", "Date Time"),
    Row(315, "Artist"),
    Row(316, "HostComputer"),
    Row(317, "Predictor"),
    Row(318, "WhitePoint"),
    Row(319, "PrimaryChromaticities"),
    Row(320, "ColorMap"),
    Row(321, "HalfToneHints"),
    Row(322, "TileWidth"),
    Row(323, "TileLength"),
    Row(324, "TileOffsets"),
    Row(325, "TileByteCounts"),
    Row(330, "SubIFDs"),
    Row(332, "InkSet"),
    Row(333, "InkNames"),
    Row(334, "NumberOfInks"),
    Row(336, "DotRange"),
    Row(337, "TargetPrinter"),
    Row(338, "ExtraSample"),
    Row(339, "SampleFormat"),
    Row(340, "SMinSampleValue"),
    Row(341, "SMaxSampleValue"),
    Row(342, "TransferRange"),
    Row(343, "ClipPath"),
    Row(344, "XClipPathUnits"),
    Row(345, "YClipPathUnits"),
    Row(346, "Indexed"),
    Row(347, "JPEGTables"),
    Row(351, "OPIProxy"),
    Row(512, "JPEGProc"),
    Row(513, "JPEGInterchangeFormat"),
    Row(514, "JPEGInterchangeFormatLength"),
    Row(515, "JPEGRestartInterval"),
    Row(517, "JPEGLosslessPredictors"),
    Row(518, "JPEGPointTransforms"),
    Row(519, "JPEGQTables"),
    Row(520, "JPEGDCTables"),
    Row(521, "JPEGACTables"),
    Row(529, "YCbCrCoefficients"),
    Row(530, "YCbCrSubSampling"),
    Row(531, "YCbCrPositioning", "", "1:Centered,2:Co-sited"),
    Row(532, "ReferenceBlackWhite"),
    Row(700, "XMP", "Extensible Metadata (XMP)?", "", "", FormatPresence),
    Row(769, "Gamma"),
    Row(770, "ICCProfileDescriptor"),
    Row(771, "SRGBRenderingIntent"),
    Row(772, "ImageTitle"),
    Row(4096, "RelatedImageFileFormat"),
    Row(4097, "RelatedImageWidth"),
    Row(4098, "RelatedImageHeight"),
    Row(20481, "ResolutionXUnit"),
    Row(20482, "ResolutionYUnit"),
    Row(20483, "ResolutionXLengthUnit"),
    Row(20484, "ResolutionYLengthUnit"),
    Row(20485, "PrintFlags"),
    Row(20486, "PrintFlagsVersion"),
    Row(20487, "PrintFlagsCrop"),
    Row(20488, "PrintFlagsBleedWidth"),
    Row(20489, "PrintFlagsBleedWidthScale"),
    Row(20490, "HalftoneLPI"),
    Row(20491, "HalftoneLPIUnit"),
    Row(20492, "HalftoneDegree"),
    Row(20493, "HalftoneShape"),
    Row(20494, "HalftoneMisc"),
    Row(20495, "HalftoneScreen"),
    Row(20496, "JPEGQuality"),
    Row(20497, "GridSize"),
    Row(20498, "ThumbnailFormat"),
    Row(20499, "ThumbnailWidth"),
    Row(20500, "ThumbnailHeight"),
    Row(20501, "ThumbnailColorDepth"),
    Row(20502, "ThumbnailPlanes"),
    Row(20503, "ThumbnailRawBytes"),
    Row(20504, "ThumbnailSize"),
    Row(20505, "ThumbnailCompressedSize"),
    Row(20506, "ColorTransferFunction"),
    Row(20507, "ThumbnailData"),
    Row(20512, "ThumbnailImageWidth"),
    Row(20513, "ThumbnailImageHeight"),
    Row(20514, "ThumbnailBitsPerSample"),
    Row(20515, "ThumbnailCompression"),
    Row(20516, "ThumbnailPhotometricInterp"),
    Row(20517, "ThumbnailImageDescription"),
    Row(20518, "ThumbnailEquipMake"),
    Row(20519, "ThumbnailEquipModel"),
    Row(20520, "ThumbnailStripOffsets"),
    Row(20521, "ThumbnailOrientation"),
    Row(20522, "ThumbnailSamplesPerPixel"),
    Row(20523, "ThumbnailRowsPerStrip"),
    Row(20524, "ThumbnailStripBytesCount"),
    Row(20525, "ThumbnailResolutionX"),
    Row(20526, "ThumbnailResolutionY"),
    Row(20527, "ThumbnailPlanarConfig"),
    Row(20528, "ThumbnailResolutionUnit"),
    Row(20529, "ThumbnailTransferFunction"),
    Row(20530, "ThumbnailSoftwareUsed"),
    Row(20531, "ThumbnailDateTime"),
    Row(20532, "ThumbnailArtist"),
    Row(20533, "ThumbnailWhitePoint"),
    Row(20534, "ThumbnailPrimaryChromaticities"),
    Row(20535, "ThumbnailYCbCrCoefficients"),
    Row(20536, "ThumbnailYCbCrSubsampling"),
    Row(20537, "ThumbnailYCbCrPositioning"),
    Row(20538, "ThumbnailRefBlackWhite"),
    Row(20539, "ThumbnailCopyRight"),
    Row(20624, "LuminanceTable"),
    Row(20625, "ChrominanceTable"),
    Row(20736, "FrameDelay"),
    Row(20737, "LoopCount"),
    Row(20752, "PixelUnit"),
    Row(20753, "PixelPerUnitX"),
    Row(20754, "PixelPerUnitY"),
    Row(20755, "PaletteHistogram"),
    Row(32781, "ImageID"),
    Row(32995, "Matteing"),
    Row(32996, "DataType"),
    Row(32997, "ImageDepth"),
    Row(32998, "TileDepth"),
    Row(33421, "CFARepeatPatternDim"),
    Row(33422, "CFAPattern"),
    Row(33423, "BatteryLevel"),
    Row(33432, "Copyright"),
    Row(33434, "ExposureTime", "Exposure Time", "", "%s sec"),
    Row(33437, "FNumber", "F-Number", "", "F%0.1f"),
    Row(33723, "Skip", "IPTC/NAA"),
    Row(34019, "IT8RasterPadding"),
    Row(34021, "IT8ColorTable"),
    Row(34377, "ImageResourceInformation"),
    Row(34665, "ExifOffset"),
    Row(34675, "InterColorProfile", "Embedded Color Profile?", "", "", FormatPresence),
    Row(34850, "ExposureProgram", "",
        "0:Unidentified,1:Manual,2:Normal,3:Aperture priority,4:Shutter "
        "priority,5:Creative(slow),6:Action(high-speed),7:Portrait mode,8:Landscape mode"),
    Row(34852, "SpectralSensitivity"),
    Row(34853, "GPSInfo"),
    Row(34855, "ISOSpeedRatings", "ISO"),
    Row(34856, "OECF"),
    Row(34857, "Interlace"),
    Row(34858, "TimeZoneOffset"),
    Row(34859, "SelfTimerMode"),
    Row(36864, "ExifVersion"),
    Row(36867, "DateTimeOriginal", "Date Time Original"),
    Row(36868, "DateTimeDigitized", "Date Time Digitized"),
    Row(37121, "ComponentsConfiguration", "", "", "", FormatComponentsConfiguration),
    Row(37122, "CompressedBitsPerPixel"),
    Row(37377, "ShutterSpeedValue", "", "", "", FormatShutterSpeed),
    Row(37378, "ApertureValue", "", "", "F%0.1f"),
    Row(37379, "BrightnessValue"),
    Row(37380, "ExposureBiasValue", "", "", "EV %s"),
    Row(37381, "MaxApertureValue", "", "", "F%0.1f"),
    Row(37382, "SubjectDistance"),
    Row(37383, "MeteringMode", "",
        "0:Unknown,1:Average,2:Center,3:Spot,4:MultiSpot,5:MultiSegment,6:Partial,255:Other"),
    Row(37384, "LightSource", "",
        "0:Unidentified,1:Daylight,2:Fluorescent,3:Tungsten,4:Flash,9:Fine Weather,10:Cloudy,11:Shade,12:Daylight "
        "Fluorescent,13:Day White Fluorescent,14:Cool White Fluorescent,15:White Fluorescent,17:Standard Light "
        "A,18:Standard Light B,19:Standard Light C,20:D55,21:D65,22:D75,23:D50,24:ISO Studio Tungsten,255:Other"),
    Row(37385, "Flash", "",
        "0:No Flash,1:Fired,5:Fired; Return Undetected,7:Fired; Return Detected,9:On,13:On; Return Undetected,15:On; "
        "Return Detected,16:Off,24:Auto; Did not fire,25:Auto; Fired,29:Auto; Fired, Return Undetected,31:Auto; Fired, "
        "Return Detected,32:No flash function,65:Fired; Red-eye Reduction,69:Fired; Red-eye Reduction; Return "
        "Undetected,71:Fired; Red-eye Reduction; Return Detected,73:On; Red-eye Reduction,77:On; Red-eye Reduction; "
        "Return Undetected,79:On; Red-eye Reduction; Return Detected,89:Auto; Fired; Red-eye Reduction,93:Auto; Fired; "
        "Red-eye Reduction; Return Undetected,95:Auto; Fired; Red-eye Reduction; Return Detected"),
    Row(37386, "FocalLength", "Focal Length", "", "%5.2f mm"),
    Row(37387, "FlashEnergy"),
    Row(37388, "SpatialFrequencyResponse"),
    Row(37389, "Noise"),
    Row(37390, "FocalPlaneXResolution"),
    Row(37391, "FocalPlaneYResolution"),
    Row(37392, "FocalPlaneResolutionUnit", "", "1:None Specified,2:Inch,3:Centimeter"),
    Row(37393, "ImageNumber"),
    Row(37394, "SecurityClassification"),
    Row(37395, "ImageHistory"),
    Row(37396, "SubjectLocation"),
    Row(37397, "ExposureIndex"),
    Row(37398, "TIFF/EPStandardID"),
    Row(37399, "SensingMethod", "",
        "1:Not defined,2:One-chip area sensor,3:Two-chip area sensor,4:Three-chip area sensor,5:Color sequential area "
        "sensor,6:Monochrome-Linear,7:Trilinear sensor,8:Color sequential linear sensor"),
    Row(37439, "StoNits"),
    Row(37500, "MakerNote", "Maker Notes Exist?", "", "", FormatPresence),
    Row(37510, "UserComment", "User Comment", "", "", FormatUserComment),
    Row(37520, "SubSecTime"),
    Row(37521, "SubSecTimeOriginal"),
    Row(37522, "SubSecTimeDigitized"),
    Row(38204, "ImageSourceData"),
    Row(40091, "Title", "", "", "", FormatXpText),
    Row(40092, "Comments", "", "", "", FormatXpText),
    Row(40093, "Author", "", "", "", FormatXpText),
    Row(40094, "Keywords", "", "", "", FormatXpText),
    Row(40095, "Subject", "", "", "", FormatXpText),
    Row(40960, "FlashPixVersion"),
    Row(40961, "ColorSpace", "", "0:sBW,1:sRGB,2:AdobeRGB,65535:AdobeRGB"),
    Row(40962, "ExifImageWidth", "Exif Image Width"),
    Row(40963, "ExifImageLength", "Exif Image Length"),
    Row(40964, "RelatedSoundFile"),
    Row(40965, "InteroperabilityOffset"),
    Row(41483, "FlashEnergy"),
    Row(41484, "SpatialFrequencyResponse"),
    Row(41486, "FocalPlaneXResolution"),
    Row(41487, "FocalPlaneYResolution"),
    Row(41488, "FocalPlaneResolutionUnit", "", "1:None Specified,2:Inch,3:Centimeter"),
    Row(41489, "ImageNumber"),
    Row(41490, "SecurityClassification"),
    Row(41491, "ImageHistory"),
    Row(41492, "SubjectLocation"),
    Row(41493, "ExposureIndex"),
    Row(41494, "TIFF/EPStandardID", "TIFF/EPStandardID"),
    Row(41495, "SensingMethod", "",
        "0:Unknown,1:Monochrome Area,2:One Chip Color Area,3:Two Chip Color Area,4:Three Chip Color Area,5:Color "
        "Sequential Area,6:Monochrome-Linear,7:Tri-Linear,8:Color Sequential-Linear"),
    Row(41728, "FileSource", "", "1:Unknown,3:Digital Still Camera"),
    Row(41729, "SceneType", "", "0:Unknown,1:Directly Photographed"),
    Row(41730, "CFAPattern"),
    Row(41985, "CustomRendered", "", "0:Normal Process,1:Custom Process"),
    Row(41986, "ExposureMode", "", "0:Auto,1:Manual,2:Auto Bracket"),
    Row(41987, "WhiteBalance", "", "0:Auto,1:Manual"),
    Row(41988, "DigitalZoomRatio"),
    Row(41989, "FocalLengthin35mmFilm", "Focal Length in 35mm Film", "", "%5.2f mm"),
    Row(41990, "SceneCaptureType", "", "0:Standard,1:Landscape,2:Portrait,3:Night Scene"),
    Row(41991, "GainControl", "", "0:None,1:Low Gain Up,2:High Gain Up,3:Low Gain Down,4:High Gain Down"),
    Row(41992, "Contrast", "", "0:Normal,1:Soft,2:Hard"),
    Row(41993, "Saturation", "", "0:Normal,1:Low,2:High"),
    Row(41994, "Sharpness", "", "0:Normal,1:Soft,2:Hard"),
    Row(41995, "DeviceSettingDescription"),
    Row(41996, "SubjectDistanceRange", "", "0:Unknown,1:Macro,2:Close View,3:Distant View"),
    Row(42016, "ImageUniqueID"),
    Row(0, "Unknown"),
};

// These numbers start again at 0 and overlap those of other tables: 1 is GPSLatitudeRef here and
// InteroperabilityIndex in the Exif table, so a number means something only together with its
// table. The four coordinate rows take degrees, minutes and seconds as three rationals, while the
// hemisphere sits in the matching Ref row and is not joined to the coordinate text. GPSAltitudeRef
// names only the value 0; DecodeValueName hands back any unlisted value as it is, so 1 shows as
// "1".
constexpr TTagEntry kGps[] = {
    Row(0, "GPSVersionID"),
    Row(1, "GPSLatitudeRef"),
    Row(2, "GPSLatitude", "", "", "", FormatGpsCoordinate),
    Row(3, "GPSLongitudeRef"),
    Row(4, "GPSLongitude", "", "", "", FormatGpsCoordinate),
    Row(5, "GPSAltitudeRef", "", "0:Sealevel"),
    Row(6, "GPSAltitude"),
    Row(7, "GPSTimeStamp", "", "", "", FormatGpsTimeStamp),
    Row(8, "GPSSatellites"),
    Row(9, "GPSStatus"),
    Row(10, "GPSMeasureMode"),
    Row(11, "GPSDOP"),
    Row(12, "GPSSpeedRef"),
    Row(13, "GPSSpeed"),
    Row(14, "GPSTrackRef"),
    Row(15, "GPSTrack"),
    Row(16, "GPSImageDirectionRef"),
    Row(17, "GPSImageDirection"),
    Row(18, "GPSMapDatum"),
    Row(19, "GPSDestLatitudeRef"),
    Row(20, "GPSDestLatitude", "", "", "", FormatGpsCoordinate),
    Row(21, "GPSDestLongitudeRef"),
    Row(22, "GPSDestLongitude", "", "", "", FormatGpsCoordinate),
    Row(23, "GPSDestBearingkRef"),
    Row(24, "GPSDestBearing"),
    Row(25, "GPSDestDistanceRef"),
    Row(26, "GPSDestDistance"),
    Row(27, "GPSProcessingMode"),
    Row(28, "GPSAreaInformation"),
    Row(29, "GPSDateStamp"),
    Row(30, "GPSDifferential"),
};

// The last argument is a limit in bytes, not characters, so text in a multi-byte encoding reaches
// it sooner: a 32-byte City holds only 16 two-byte letters. Number 10 occurs twice, as Urgency in
// record 2 and as Subfile in record 8. A search from the top by number alone meets Urgency first,
// so the record-8 row has to stay behind it. The upper-case "SKIP" on dataset 0 hides the record
// version just as "Skip" does, because that test ignores case.
constexpr TTagEntry kIptc[] = {
    Iptc(2, 0, "SKIP", "Record Version", 64),
    Iptc(2, 5, "ObjectName", "Object Name", 64),
    Iptc(2, 10, "Urgency", "Rating/Urgency", 1),
    Iptc(2, 12, "SubRef", "Sub Reference", 1024),
    Iptc(2, 15, "Category", "Category", 3),
    Iptc(2, 20, "SuppCategory", "Supplemental Category", 1024),
    Iptc(2, 22, "FixtureID", "Fixture ID", 32),
    Iptc(2, 25, "Keywords", "Keywords", 1024),
    Iptc(2, 40, "SpecialInstru", "Special Instructions", 256),
    Iptc(2, 55, "DateCreated", "Date Created", 8),
    Iptc(2, 60, "TimeCreated", "Time Created", 11),
    Iptc(2, 65, "OriginatingProgram", "Originating Program", 32),
    Iptc(2, 70, "ProgramVersion", "Program Version", 10),
    Iptc(2, 80, "ByLine", "Artist/ByLine", 32),
    Iptc(2, 85, "ByLineTitle", "ByLine Title", 32),
    Iptc(2, 90, "City", "City", 32),
    Iptc(2, 92, "SubLocation", "Sublocation", 32),
    Iptc(2, 95, "State", "Province/State", 32),
    Iptc(2, 100, "LocationCode", "Country/Primary Location Code", 3),
    Iptc(2, 101, "LocationName", "Country/Primary Location Name", 64),
    Iptc(2, 103, "TransmissionRef", "Original Transmission Reference", 32),
    Iptc(2, 105, "ImageHeadline", "Image headline", 256),
    Iptc(2, 110, "ImageCredit", "Image Credit", 32),
    Iptc(2, 115, "Source", "Source", 32),
    Iptc(2, 116, "Copyright", "Copyright Notice", 128),
    Iptc(2, 118, "Contact", "Contact", 128),
    Iptc(2, 120, "ImageCaption", "Image Caption", 2000),
    Iptc(2, 122, "ImageCaptionWriter", "Image caption writer", 32),
    Iptc(2, 130, "ImageType", "Image Type", 2),
    Iptc(2, 131, "Orientation", "Image Orientation", 1),
    Iptc(2, 135, "LangID", "Language ID", 2),
    Iptc(8, 10, "Subfile", "Subfile", 2),
};

// The same numbers mean other things in the type 2 and 3 table: 3 is Quality here but ColorMode
// there, and 6 is ISOSpeed here but ImageSharpening there. The value keys are the camera's codes
// and follow no numeric scale: ISOSpeed 5 stands for ISO100 while 4 stands for ISO320. Quality
// groups its codes by picture size, with 1 to 3 for VGA, 4 to 6 for SXGA and 10 to 12 for 2
// Mpixel; 7 to 9 have no name and show as numbers.
constexpr TTagEntry kNikonType1[] = {
    Row(2, "FamilyID", "File System Version"),
    Row(3, "Quality", "",
        "1:Vga Basic,2:Vga Normal,3:Vga Fine,4:SXGA Basic,5:SXGA Normal,6:SXGA Fine,10:2 Mpixel Basic,"
        "11:2 Mpixel Normal,12:2 Mpixel Fine"),
    Row(4, "ColorMode", "", "1:Color,2:Monochrome"),
    Row(5, "ImageAdjustment", "", "0:Normal,1:Bright+,2:Bright-,3:Contrast+,4:Contrast-"),
    Row(6, "ISOSpeed", "", "0:ISO80,2:ISO160,4:ISO320,5:ISO100"),
    Row(7, "WhiteBalance", "", "0:Auto,1:Preset,2:Daylight,3:Incandescense,4:Fluorescence,5:Cloudy,6:SpeedLight"),
    Row(8, "Focus"),
    Row(9, "Skip"),
    Row(10, "DigitalZoom"),
    Row(11, "Converter", "", "0:Not used,1:Used"),
    Row(3840, "Skip"),
};

// Most rows carry only a label, so their value is shown as it was read. ImageAdjustment stands at
// both 128 and 129, and DigitalZoom at both 15 and 134: a look-up by number finds each row, but a
// look-up by name can return only one of the pair. LensInformation needs four rationals; with
// fewer its formatter raises and FormatTagValue keeps the undecoded text. ColorHue turns the
// camera's mode text into a color space name.
constexpr TTagEntry kNikonType23[] = {
    Row(1, "FileSystemVersion", "File System Version"),
    Row(2, "ISOSpeed", "ISO Speed"),
    Row(3, "ColorMode", "Color Mode"),
    Row(4, "Quality"),
    Row(5, "WhiteBalance", "White Balance"),
    Row(6, "ImageSharpening", "Image Sharpening"),
    Row(7, "FocusMode", "Focus Mode"),
    Row(8, "FlashSetting", "Flash Setting"),
    Row(9, "AutoFlashMode", "Auto Flash Mode"),
    Row(10, "Skip"),
    Row(11, "WhiteBiasValue", "White Bias Value"),
    Row(12, "ColorBalance1", "Color Balance"),
    Row(15, "DigitalZoom", "Digital Zoom"),
    Row(16, "Skip"),
    Row(17, "Skip"),
    Row(128, "ImageAdjustment", "Image Adjustment"),
    Row(129, "ImageAdjustment", "Image Adjustment"),
    Row(130, "Adapter"),
    Row(132, "LensInformation", "Lens Information", "", "", FormatNikonLens),
    Row(133, "ManualFocusDistance", "Manual Focus Distance"),
    Row(134, "DigitalZoom", "Digital Zoom"),
    Row(136, "FocusArea", "Focus Area"),
    Row(137, "Mode", "Shooting Mode"),
    Row(141, "ColorHue", "Color Hue", "", "", FormatNikonColorHue),
    Row(143, "SceneMode", "Scene Mode"),
    Row(146, "HueAdjustment", "Hue Adjustment"),
    Row(148, "Saturation"),
    Row(149, "NoiseReduction", "Noise Reduction"),
    Row(3840, "Skip"),
};

// The rows with a Canon formatter hold whole records packed into one tag: the formatter hands the
// comma-separated items to DecodeCanonRecord along with the record's own table below, so one tag
// yields several label and value pieces. That is also why the dictionary lock must allow re-entry.
// Rows are not in numeric order, since 147 stands before 16. "Color Info" has no separate label,
// so its name, space included, serves for both look-up and display.
constexpr TTagEntry kCanon[] = {
    Row(0, "Skip"),
    Row(1, "Settings", "Camera Settings", "", "", FormatCanonSettings),
    Row(2, "FocalLength", "Canon Focal Length", "", "", FormatCanonFocalLength),
    Row(3, "Skip"),
    Row(4, "ShotInfo", "Camera Shot Info", "", "", FormatCanonShotInfo),
    Row(5, "Panorama", "Panorama Info", "", "", FormatCanonPanorama),
    Row(6, "ImageType", "Image Type"),
    Row(7, "FirmwareVersion", "Firmware Version"),
    Row(8, "ImageNumber", "Image Number"),
    Row(9, "OwnerName", "Owner Name"),
    Row(10, "Color Info", "", "", "", FormatCanonColorInfo),
    Row(11, "Skip"),
    Row(12, "CameraSerialNumber", "Camera Serial Number"),
    Row(13, "CanonLensInfo1D", "Lens Info 1D", "", "", FormatCanonLensInfo1D),
    Row(14, "Skip"),
    Row(15, "CustomFunctions", "Custom Functions"),
    Row(147, "FileInfo", "File Info", "", "", FormatCanonFileInfo),
    Row(16, "Skip"),
};

// The list is a macro so that the settings record and the lens record name a lens number alike; a
// new lens is added here once. The pieces are joined by literal concatenation, so each must end
// with its comma except the last, or two items would run together. A number may stand for several
// lenses, as 10 does, and then " / " separates them because a comma would end the item. A number
// that is not listed is displayed as the number itself.
#define VX_CANON_LENSES                                                                                      \
    "1:Canon EF 50mm f/1.8,2:Canon EF 28mm f/2.8,4:Sigma UC Zoom 35-135mm f/4-5.6,"                          \
    "6:Tokina AF193-2 19-35mm f/3.5-4.5,10:Sigma 50mm f/2.8 EX / 28mm f/1.8,21:Canon EF 80-200mm f/2.8L,"    \
    "26:Cosina 100mm f/3.5 Macro AF,28:Tamron AF Aspherical 28-200mm f/3.8-5.6,29:Canon EF 50mm f/1.8 MkII," \
    "39:Canon EF 75-300mm f/4-5.6,40:Canon EF 28-80mm f/3.5-5.6,125:Canon TS-E 24mm f/3.5L,"                 \
    "131:Sigma 17-35mm f2.8-4 EX Aspherical HSM,135:Canon EF 200mm f/1.8L,136:Canon EF 300mm f/2.8L,"        \
    "139:Canon EF 400mm f/2.8L,141:Canon EF 500mm f/4.5L,150:Sigma 20mm EX f/1.8,"                           \
    "151:Canon EF 200mm f/2.8L USM,155:Canon EF 85mm f/1.8 USM,156:Canon EF 28-105mm f/3.5-4.5 USM,"         \
    "160:Canon EF 20-35mm f/3.5-4.5 USM,161:Canon EF 28-70mm f/2.8mm L USM / Sigma 24-70mm EX f/2.8,"        \
    "165:Canon EF 70-200mm f/2.8 L,166:Canon EF 70-200mm f/2.8 L + x1.4,167:Canon EF 70-200mm f/2.8 L + x2," \
    "169:Sigma 15-30mm f/3.5-4.5 EX DG Aspherical,173:Sigma 180mm EX HSM Macro f/3.5,"                       \
    "176:Canon EF 24-85mm f/3.5-4.5 USM,178:Canon EF 28-135mm f/3.5-5.6 IS,"                                 \
    "182:Canon EF 100-400mm f/4.5-5.6 L IS + x2,183:Canon EF 100-400mm f/4.5-5.6 L IS,"                      \
    "190:Canon EF 100mm f/2.8 Macro,197:Canon EF 75-300mm f/4-5.6 IS,202:Canon EF 28-80 f/3.5-5.6 USM IV,"   \
    "213:Canon EF 90-300mm f/4.5-5.6,231:Canon EF 17-40mm f/4L,65535:Unknown"

// Tag here is the position of an item inside the settings record, not a tag number in the file, so
// these rows may be used only through DecodeCanonRecord or with this table named outright.
// Positions that have no row, such as 6, 8 and 9, have no name to show. CanonISO values are codes,
// not speeds: 17 means 100 and 19 means 400. The focal length rows use "%0.0f", which shows a
// whole number, and the minimum at 24 is listed before the maximum at 23.
constexpr TTagEntry kCanonSettings[] = {
    Row(1, "MacroMode", "Macro Mode", "0:None,1:Macro,2:Normal"),
    Row(2, "SelfTimer", "Self Timer"),
    Row(3, "Quality", "Original Quality", "2:Normal,3:Fine,4:RAW,5:Super Fine"),
    Row(4, "CanonFlashMode", "Flash Mode",
        "0:Off,1:Auto,2:On,3:Red-Eye Reduction,4:Slow-Sync,5:Red-Eye Reduction (Auto),6:Red-Eye Reduction (On),"
        "16:External Flash"),
    Row(5, "ContinuousDrive", "Continuous Drive", "0:Single,1:Continuous"),
    Row(7, "FocusMode", "Focus Mode",
        "0:One-shot AF,1:AI Servo AF,2:AI Focus AF,3:Manual Focus,4:Single,5:Continuous,6:Manual Focus"),
    Row(10, "CanonImageSize", "Internal Image Size", "0:Large,1:Medium,2:Small,4:5MPixel,5:2 MPixel,6:1.5 MPixel"),
    Row(11, "EasyMode", "Program Mode",
        "0:Full Auto,1:Manual,2:Landscape,3:Fast Shutter,4:Slow Shutter,5:Night Shot,6:Black & White,7:Sepia,"
        "8:Portrait,9:Sports,10:Macro,11:Pan Focus"),
    Row(12, "DigitalZoom", "Digital Zoom", "0:None,1:x2,2:x4,3:Other"),
    Row(13, "Contrast"),
    Row(14, "Saturation"),
    Row(15, "Sharpness"),
    Row(16, "CanonISO", "ISO Setting", "0:Not used,15:auto,16:50,17:100,18:200,19:400,20:800;21:1600"),
    Row(17, "MeteringMode", "Canon Metering Mode", "0:Default,1:Spot,3:Evaluative,4:Partial,5:Center-Weighted Average"),
    Row(18, "FocusType", "Focus Type",
        "0:Manual,1:Auto (1),2:Auto (2),3:Macro Mode,7:Infinity Mode,8:Locked (Pan Mode)"),
    Row(19, "AFPoint", "AF-Point",
        "8197:Manual AF point selection,12288:None (MF),12289:Auto-selected,12290:Right,12291:Center,12292:Left,"
        "16385:Auto AF point selection"),
    Row(20, "CanonExposureMode", "Exposure Mode",
        "0:Easy,1:Program AE,2:Shutter Speed Priority AE,3:Aperture-Priority AE,4:Manual,5:Depth-Of-Field AE"),
    Row(22, "LensType", "Lens Type", VX_CANON_LENSES),
    Row(24, "LensShortFocal", "Lens Focal Min", "", "%0.0f"),
    Row(23, "LensLongFocal", "Lens Focal Max", "", "%0.0f"),
    Row(25, "LensFocalUnits", "Lens Focal Units"),
    Row(28, "FlashActivity", "Flash Activity"),
    Row(29, "FlashBits", "Flash Bits"),
    Row(32, "FocusContinuous", "Focus Continuous", "0:Single,1:Continuous"),
    Row(36, "ZoomResolution", "Zoom Resolution"),
    Row(37, "ZoomResolutionBase", "Zoom Resolution Offset"),
    Row(42, "ColorTone", "Color Tone"),
};

// Position 0 carries a value of its own in this record, whereas the settings rows begin at 1.
// FocalType uses 1 for Fixed and 2 for Zoom; the lens record further down has a different list for
// the row of the same name, so the two are kept apart.
constexpr TTagEntry kCanonFocalLength[] = {
    Row(0, "FocalType", "Focal Type", "0:Normal,1:Fixed,2:Zoom"),
    Row(1, "FocalLength", "Focal Length"),
    Row(2, "FocalPlaneXSize", "Focal Plane X Size"),
    Row(3, "FocalPlaneYSize", "Focal Plane Y Size"),
};

// Several keys follow a scale of 32 units per stop. ISO doubles every 32, so 160 is 100 and 192 is
// 200; FNumber is 2 to the power of key/64, so 64 is F2.0 and 192 is F8.0. Flash compensation
// counts 32 units per EV, and negative amounts appear as unsigned 16-bit numbers: -2 EV is 65536 -
// 64 = 65472. The Ixus AF-point key is 12288 plus 1 for right, 2 for center and 4 for left, so
// 12293 is Left+Right. The settings table names some of the same keys differently, so the AF lists
// cannot be merged.
constexpr TTagEntry kCanonShotInfo[] = {
    Row(2, "ISO", "", "128:50,160:100,192:200,224:400,256:800,288:1600"),
    Row(6, "ExposureCompensation", "Exposure Compensation"),
    Row(7, "WhiteBalance", "White Balance",
        "0:Auto,1:Daylight,2:Cloudy,3:Tungsten,4:Fluorescent,5:Flash,6:Custom,7:Black & White,8:Shade,"
        "9:Manual temperature,14:Daylight Fluorescent,17:Underwater"),
    Row(9, "SequenceNumber", "Sequence Number"),
    Row(14, "IxusAFPoint", "Ixus AF-Point",
        "0:n.a.,12288:None (MF),12289:Right,12290:Center,12291:Center+Right,12292:Left,12293:Left+Right,"
        "12294:Left+Center,12295:All"),
    Row(15, "FlashExposureComp", "Flash Compensation",
        "65472:-2 EV,65484:-1.67 EV,65488:-1.50 EV,65492:-1.33 EV,65504:-1 EV,65516:-0.67 EV,65520:-0.50 EV,"
        "65524:-0.33 EV,0:0 EV,12:0.33 EV,16:0.50 EV,20:0.67 EV,32:1 EV,44:1.33 EV,48:1.50 EV,52:1.67 EV,64:2 EV"),
    Row(16, "AutoExposureBracketing", "Auto Expos. Bracketing", "-1:On,0:Off"),
    Row(17, "AEBBracketValue", "AEB-Bracketing Value"),
    Row(19, "FocusDistanceUpper", "Upper Focus Distance"),
    Row(20, "FocusDistanceLower", "Lower Focus Distance"),
    Row(21, "FNumber", "F-Number",
        "0:F1.0,16:F1.2,32:F1.4,48:F1.7,64:F2.0,80:F2.4,96:F2.8,112:F3.5,128:F4.0,144:F4.5,160:F5.6,176:F6.7,"
        "192:F8.0,208:F9.5,224:F11.0,240:F13.0,256:F16.0,272:F19.0,288:F22.0,304:F27.0,320:F32.0"),
    Row(22, "ExposureTime", "Exposure Time"),
    Row(24, "BulbDuration", "Bulb Duration"),
    Row(27, "AutoRotate", "Auto Rotate", "-1:Rotated by Software,0:None,1:Rotate 90,2:Rotate 180,3:Rotate 270"),
    Row(29, "SelfTimer2", "Self Timer [2]"),
};

// Only two positions of the panorama record are named. The direction list also covers the 2x2
// matrix, which is a layout and not a sweep direction; the frame number is shown as it was read.
constexpr TTagEntry kCanonPanorama[] = {
    Row(2, "PanoramaFrame", "Panorama Frame"),
    Row(5, "PanoramaDirection", "Panorama Direction",
        "0:Left to Right,1:Right to Left,2:Bottom to Top,3:Top to Bottom,4:2x2 Clockwise Matrix"),
};

// A single position of this record is named. "%d" takes a whole number and the K is literal text,
// so 5200 shows as "5200K".
constexpr TTagEntry kCanonColorInfo[] = {
    Row(9, "ColorTemperature", "Color Temperature", "", "%dK"),
};

// The lens number sits at position 13 here but at 22 in the settings record, and both rows use the
// shared lens list so that one number gives the same lens name in either. FocalType calls 0 Fixed,
// unlike the focal length record, where 0 is Normal and 1 is Fixed. The short and long focal
// lengths have no format here, so they appear as plain values, not rounded as in the settings
// table.
constexpr TTagEntry kCanonLensInfo[] = {
    Row(4, "ExposureTime", "Exposure Time"),           Row(10, "FocalLength", "Focal Length"),
    Row(13, "LensType", "Lens Type", VX_CANON_LENSES), Row(18, "ShortFocal", "Short Focal Length"),
    Row(20, "LongFocal", "Long Focal Length"),         Row(45, "FocalType", "Focal Type", "0:Fixed,2:Zoom"),
};

#undef VX_CANON_LENSES

// Both rows have only a label, so the two counters appear as the plain numbers found in the
// record.
constexpr TTagEntry kCanonFileInfo[] = {
    Row(1, "FileNumber", "File Number"),
    Row(2, "ShutterCount", "Shutter Count"),
};

// Numbers 257 to 259 and 512 to 521 also occur in the Exif table with other meanings: 257 is
// ColorMode here and ImageLength there. The table must therefore be chosen by maker before a
// number is looked up. CameraSettings and ImageQuality each stand under two numbers with the same
// name and label, so a display cannot tell which of the two tags supplied the value. Most rows
// from 4100 up have a label but no value names, so their numbers are shown undecoded.
constexpr TTagEntry kOlympus[] = {
    Row(0, "MakernoteVersion", "Maker Note Version"),
    Row(1, "CameraSettings", "Camera Settings"),
    Row(3, "CameraSettings", "Camera Settings"),
    Row(257, "ColorMode", "Color Mode", "0:Natural Color,1:Black and White,2:Vivid Color,3:Solarization,4:AdobeRGB"),
    Row(258, "ImageQuality", "Image Quality", "0:RAW,1:Super Fine,2:Fine,3:Standard,4:Extra Fine"),
    Row(259, "ImageQuality", "Image Quality", "0:RAW,1:Super Fine,2:Fine,3:Standard,4:Extra Fine"),
    Row(512, "SpecialMode", "Special Mode"),
    Row(513, "JpegQual", "Jpeg Quality", "1:SQ,2:HQ,3:SHQ,4:Raw"),
    Row(514, "Macro", "", "0=Normal,1:Macro;"),
    Row(515, "Skip"),
    Row(516, "DigiZoom", "Digital Zoom Ratio"),
    Row(517, "Skip"),
    Row(518, "Skip"),
    Row(519, "Firmware"),
    Row(520, "PictInfo", "Picture Info"),
    Row(521, "CameraID", "Camera ID"),
    Row(3840, "Skip"),
    Row(4100, "FlashMode", "Flash Mode"),
    Row(4102, "Bracket"),
    Row(4107, "FocusMode", "Focus Mode"),
    Row(4108, "FocusDistance", "Focus Distance"),
    Row(4109, "Zoom"),
    Row(4110, "MacroFocus", "Macro Focus"),
    Row(4111, "Sharpness"),
    Row(4113, "ColorMatrix", "Color Matrix"),
    Row(4114, "BlackLevel", "Black Level"),
    Row(4117, "WhiteBalance", "White Balance"),
    Row(4119, "RedBias", "Red Bias"),
    Row(4120, "BlueBias", "Blue Bias"),
    Row(4122, "SerialNumber"),
    Row(4131, "FlashBias", "Flash Bias"),
    Row(4137, "Contrast"),
    Row(4138, "SharpnessFactor", "Sharpness Factor"),
    Row(4139, "ColorControl", "Color Control"),
    Row(4140, "ValidBits", "Valid Bits"),
    Row(4141, "Coring", "Coring Filter"),
    Row(4142, "FinalWidth", "Final Width"),
    Row(4143, "FinalHeight", "Final Height"),
    Row(4148, "CompressionRatio", "Compression Ratio"),
};

// Keys are text, so they are not bound to the 16 bits of a tag number: DigitalZoom uses 65536 for
// Off and 65537 for 2X. Lists need not be in numeric order either, as CCDSensitivity shows with
// 250 before 244 and with 64 and 80 sharing the name Normal. Sharpness calls 1 Soft and 2 Hard,
// while Contrast and Saturation call them Low and High, so the lists are not interchangeable. The
// many Skip rows keep those numbers known while hiding them from the text dump.
constexpr TTagEntry kCasio[] = {
    Same(1, "RecordingMode", "1:Single Shutter,2:Panorama,3:Night Scene,4:Portrait,5:Landscape"),
    Same(2, "Quality", "1:Economy,2:Normal,3:Fine"),
    Same(3, "FocusingMode", "2:Macro,3:Auto Focus,4:Manual Focus,5:Infinity"),
    Same(4, "FlashMode", "1:Auto,2:On,3:Off,4:Red Eye Reduction"),
    Same(5, "FlashIntensity", "11:Weak,13:Normal,15:Strong"),
    Same(6, "ObjectDistance"),
    Same(7, "WhiteBalance", "1:Auto,2:Tungsten,3:Daylight,4:Fluorescent,5:Shade,129:Manual"),
    Same(8, "Skip"),
    Same(9, "Skip"),
    Same(10, "DigitalZoom", "65536:Off,65537:2X Digital Zoom"),
    Same(11, "Sharpness", "0:Normal,1:Soft,2:Hard"),
    Same(12, "Contrast", "0:Normal,1:Low,2:High"),
    Same(13, "Saturation", "0:Normal,1:Low,2:High"),
    Same(14, "Skip"),
    Same(15, "Skip"),
    Same(16, "Skip"),
    Same(17, "Skip"),
    Same(18, "Skip"),
    Same(19, "Skip"),
    Same(20, "CCDSensitivity", "64:Normal,125:+1.0,250:+2.0,244:+3.0,80:Normal,100:High"),
    Same(21, "Skip"),
    Same(22, "Skip"),
    Same(23, "Skip"),
    Same(24, "Skip"),
    Same(25, "Skip"),
    Same(26, "Skip"),
};

// Many keys step by 256, the high byte giving the main choice: WhiteBalance 768, 769 and 770 are
// three fluorescent variants of one group. Several keys may share a name, as Sharpness does with 1
// and 2 both Soft, so a name cannot be turned back into one key. The 3840 in the WhiteBalance list
// is a value, unrelated to the tag number 3840 that other makers' tables hide. Names such as
// "ContTake/Bracket" are also the labels, so renaming a row changes the displayed text too.
constexpr TTagEntry kFujifilm[] = {
    Same(0, "Version"),
    Same(4096, "Quality"),
    Same(4097, "Sharpness", "1:Soft,2:Soft,3:Normal,4:Hard,5:Hard"),
    Same(4098, "WhiteBalance",
         "0:Auto,256:Daylight,512:Cloudy,768:DaylightColor-fluorescence,769:DaywhiteColor-fluorescence,"
         "770:White-fluorescence,1024:Incandenscense,3840:Custom white balance."),
    Same(4099, "Color", "0:Normal,256:High,512:Low"),
    Same(4100, "Tone", "0:Normal,256:High,512:Low"),
    Same(4112, "FlashMode", "0:Auto,1:On,2:Off,3:Red-eye reduction"),
    Same(4113, "FlashStrength"),
    Same(4128, "Macro", "0:Off,1:On"),
    Same(4129, "Focusmode", "0:Auto Focus,1:Manual Focus"),
    Same(4144, "SlowSync", "0:Off,1:On"),
    Same(4145, "PictureMode",
         "0:Auto,1:Portrait scene,2:Landscape scene,4:Sports scene,5:Night scene,6:Program AE,"
         "256:Aperture prior AE,512:Shutter prior AE,768:Manual exposure"),
    Same(4146, "Skip"),
    Same(4352, "ContTake/Bracket", "0:Off,1:On"),
    Same(4608, "Skip"),
    Same(4864, "BlurWarning", "0:No blur warning,1:Blur warning"),
    Same(4865, "FocusWarning", "0:Auto Focus good,1:Out of focus"),
    Same(4866, "AEWarning", "0:AE good,1:Over exposure"),
};

constexpr TTagEntry kSeiko[] = {
    Same(512, "Special Mode"), Same(513, "JpegQuality"), Same(514, "Macro"),    Same(515, "Skip"),
    Same(516, "DigiZoom"),     Same(521, "CameraID"),    Same(522, "Comments"), Same(523, "Width"),
    Same(524, "Height"),       Same(525, "SoftRelease"), Same(768, "??"),       Same(3840, "skip"),
};

// Apart from the last row, these numbers repeat the start of the Seiko table. Number 3840 is named
// DataDump here, so unlike in the Nikon, Olympus and Seiko tables the row is not hidden from the
// text dump.
constexpr TTagEntry kSanyo[] = {
    Same(512, "Special Mode"), Same(513, "JpegQuality"), Same(514, "Macro"),
    Same(515, "Skip"),         Same(516, "DigiZoom"),    Same(3840, "DataDump"),
};

}  // namespace

// Each span takes its length from its array, so adding a row needs no count to be updated. The
// arrays are constexpr and the span constructor is too, so these objects are ready before any
// dynamic initialization and can be used from other units' start-up code. The extern declarations
// in the header give them external linkage, which a const object at namespace scope would
// otherwise lack. The spans own nothing; the rows live in static storage, so a pointer to one
// stays valid for the whole run.
const TTagTable ExifTagTable{kExif};
const TTagTable GpsTagTable{kGps};
// The one table whose rows use Record and IptcMaxLength; code that takes a length limit from a row
// of another table gets 0, which there means that no limit is recorded.
const TTagTable IptcTagTable{kIptc};
// The caller has to pick between the two Nikon tables, because nothing in a row says which
// maker-note type it belongs to. The wrong choice still finds rows, only with the wrong names.
const TTagTable NikonType1TagTable{kNikonType1};
const TTagTable NikonType23TagTable{kNikonType23};
// The top level of the Canon maker note; the seven spans after it describe items inside its
// records and are reached through the formatters of its rows.
const TTagTable CanonTagTable{kCanon};
// Must not be searched with a number from the file's own tag directory: 4 is a flash mode here and
// the whole shot info record in CanonTagTable.
const TTagTable CanonSettingsTagTable{kCanonSettings};
const TTagTable CanonFocalLengthTagTable{kCanonFocalLength};
const TTagTable CanonShotInfoTagTable{kCanonShotInfo};
const TTagTable CanonPanoramaTagTable{kCanonPanorama};
const TTagTable CanonColorInfoTagTable{kCanonColorInfo};
const TTagTable CanonLensInfoTagTable{kCanonLensInfo};
const TTagTable CanonFileInfoTagTable{kCanonFileInfo};
// From here on the spans stand for one maker each, with no nested record tables and no formatters:
// their rows use a label and at most a value-name list.
const TTagTable OlympusTagTable{kOlympus};
const TTagTable CasioTagTable{kCasio};
const TTagTable FujifilmTagTable{kFujifilm};
const TTagTable SeikoTagTable{kSeiko};
// A further maker needs three parts that belong together: the array above, a span here and the
// extern declaration in the header.
const TTagTable SanyoTagTable{kSanyo};

}  // namespace vx
