#pragma once
// The catalog's records: one picture file (TCatalogItem) and one property or category (TCatalogItemProp).
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/image_item.h"
#include "platform/persist/type_info.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/string_list.h"

namespace vx {

enum TCatalogItemType : uint8_t { citOther, citEntity, citObject, citPlaces, citEvent, citStyle, citKeyWord, citAuto };

enum TCatalogVersionPlaceHolderType : uint8_t {
    phtNone,
    phtAlbumDisplay,
    phtWebDisplay,
    phtSlideDisplay,
    phtEmail,
    phtPrint
};
// A set of placeholder kinds, bit n for kind n.
using TCatalogVersionPlaceHolderTypes = uint8_t;
constexpr TCatalogVersionPlaceHolderTypes PlaceHolderBit(TCatalogVersionPlaceHolderType t) {
    return static_cast<TCatalogVersionPlaceHolderTypes>(1u << t);
}
const TEnumType& CatalogVersionPlaceHolderTypeType();
// The text of the set as stored in the catalog ("phtNone,phtEmail") and back; a text that names no
// kind reads as [phtNone].
std::string PlaceHoldersToString(TCatalogVersionPlaceHolderTypes set);
TCatalogVersionPlaceHolderTypes StringToPlaceHolders(const std::string& text);

struct TCatalogItemProp {
    std::string GUID;
    TCatalogItemType CatalogType = citOther;
    std::string PropName;
    std::string PropValue;
    bool Quick = false;
    TDateTime Created = 0;
};

struct TCatalogItem {
    std::string GUID;
    std::string FileName;
    TDateTime DateTimeStamp = 0;
    uint32_t FileSize = 0;
    TDateTime FileStamp = 0;
    int Rating = 0;
    TMediumType MediumType = mtFixed;
    std::string MediumName;
    int32_t MediumSerial = 0;
    std::string ImageName;
    TStringList ImageDescription;
    std::string UDF1, UDF2, UDF3, UDF4, UDF5;
    std::string ThumbFile, SmallFile, MediumFile;
    TCatalogVersionPlaceHolderTypes PlaceHolders = PlaceHolderBit(phtNone);
    std::string UserGUID;
    std::vector<TCatalogItemProp> Definition;
    int HotItem = -1;  // -1 unset, else 0 or 1
    std::string VersionName;
    std::vector<uint8_t> ThumbStream;  // JPEG bytes
};

// Both denote the same file: same medium and the same name, compared exactly.
bool SameCatalogFile(const TCatalogItem& a, const TCatalogItem& b);

// The GUID as the name of a thumbnail file: only its 38-character braced form is accepted, so a value read
// from a catalog file never names a path outside the thumbnail folders.
bool IsThumbFileGuid(const std::string& guid);

}  // namespace vx
