#pragma once
// The stored parameter objects of picture operations: how to resize, save, rename and re-date.
#include <cstdint>

#include "imaging/colour_profile_settings.h"
#include "imaging/resize_filters.h"
#include "platform/codecs/tiff_graphic.h"
#include "platform/graphics/dib_graphic.h"
#include "platform/rtl/datetime.h"

namespace vx {

enum TResizeSide : uint8_t { rsAuto, rsWidth, rsHeight };
enum TDateChangeStyle : uint8_t { csSingle, csShifted };
const TEnumType& ResizeSideType();
const TEnumType& DateChangeStyleType();

// Width and Height: -1 stands for 480, -2 for the picture's own side; the effect processor's resize writes
// the resolved numbers back.
class TResizeSettings : public TXOMObject {
public:
    VX_CLASS_INFO()
    void AfterConstruction() override;
    void SetDefaults();

    int Width = 640;
    int Height = 480;
    double Resolution = 96.0;
    bool Proportional = true;
    TResizeSide ProportionalSetting = rsAuto;
    bool EnlargeSmallImages = true;
    bool MaintainRatio = false;
    bool Interpolated = false;
    TInterpolationFilter Filter = ifLanczos3;
    TImageFormat Format = ifTrueColor;
};

class TSaveSettings : public TXOMObject {
public:
    VX_CLASS_INFO()
    ~TSaveSettings() override;
    void AfterConstruction() override;

    std::string OutputFormat = ".JPG";
    int JPGSaveQuality = 98;
    bool JPGProgressive = false;
    bool JPGKeepExif = true;
    bool JPGKeepIPTC = true;
    bool UseICM = false;
    TLMXSettings* ICMSettings = nullptr;
    bool AllowOverwrite = false;
    TTiffCompression TifCompression = tcLZW;
    // Unstored: the file the reload effect falls back to when FileName is empty.
    std::string SecondFileName;

    const std::string& FileName() const { return fileName_; }
    // A name without "%" that has an extension also sets OutputFormat; a load-only extension becomes ".JPG"
    // in both.
    void SetFileName(const std::string& value);

private:
    std::string fileName_;
};

class TRenameSettings : public TXOMObject {
public:
    VX_CLASS_INFO()
    std::string Mask = "%FileName.%FileExtension";
    bool Unique = false;
    int NumberOffset() const { return numberOffset_; }
    void SetNumberOffset(int value) { numberOffset_ = value < 1 ? 1 : value; }
    int NumberLength = 0;

private:
    int numberOffset_ = 1;
};

class TRedateSettings : public TXOMObject {
public:
    VX_CLASS_INFO()
    void AfterConstruction() override;

    bool ChangeFileDate = true;
    bool ChangeExifDate = true;
    TDateTime FileDate = 0;
    TDateTime FileTime = 0;
    bool FileTimeAlso = true;
    bool FileDateAsExif = true;
    TDateChangeStyle ExifChangeStyle = csShifted;
    TDateTime ExifDateTime = 0;
    int ExifShiftDays = 0;
    int ExifShiftHours = 0;
    int ExifShiftMinutes = 0;
    int ExifShiftSeconds = 0;
};

}  // namespace vx
