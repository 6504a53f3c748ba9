#pragma once
// Camera RAW files: the embedded preview where one is asked for and good enough, else a conversion by the RAW
// converter module (a shared object the program loads by path around each call), developed by the file's RAW
// settings.
#include <cstdint>
#include <mutex>
#include <string>

#include "imaging/raw_settings.h"
#include "platform/codecs/ppm_graphic.h"

namespace vx {

// The least pixel count of an embedded RAW preview that stands in for the photo (480 x 360).
inline constexpr int64_t kRawPreviewMinPixels = 172800;

class TRawGraphic : public TPpmGraphic {
public:
    std::string ClassName() const override { return "TRawGraphic"; }

    // Raises "Can not locate the RAW converter. Please re-install this software." without a converter;
    // nothing happens when the file does not exist.
    void LoadFromFile(const std::string& path) override;

    bool Preview = false;
    // Every conversion of this picture runs at half size.
    bool ConverterHalfSize = false;
    bool HalfSizePreview = false;
};

// Around every converter call.
std::recursive_mutex& RawConverterLock();
bool RawConverterAvailable();
const std::string& RawConverterPath();

// The converter at programFolder + "/Tools/raw/dcraw.so", else programFolder + "/dcraw.so", else none; tells
// the format registration whether the RAW rows are registered.
void FindRawConverter(const std::string& programFolder);
// Unit start and end: the search beside the running program; before InitImageLibrary.
void InitRawConverter();
void DoneRawConverter();

// Runs the converter on input (a full path) writing the PPM output. A module that cannot be loaded does
// nothing; a missing entry point raises "An error occured", a failed conversion "Error while converting RAW
// file.". The module is unloaded after the call in every case.
void RunRawConverter(const TRawGraphic& picture, const std::string& input, const std::string& output,
                     TRawSettings& settings);

// The last page of a TIFF-structured file into picture; true means failure (no page, none decodable, or
// one of at most minPixels pixels). picture changes only on success.
bool LoadLastTiffPage(TDibGraphic& picture, const std::string& fileName, int64_t minPixels = 0);

}  // namespace vx
