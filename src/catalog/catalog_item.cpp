#include "catalog/catalog_item.h"

#include <cctype>

#include "platform/persist/prop_access.h"

namespace vx {

const TEnumType& CatalogVersionPlaceHolderTypeType() {
    static const TEnumType t{
        "TCatalogVersionPlaceHolderType",
        {"phtNone", "phtAlbumDisplay", "phtWebDisplay", "phtSlideDisplay", "phtEmail", "phtPrint"}};
    return t;
}

std::string PlaceHoldersToString(TCatalogVersionPlaceHolderTypes set) {
    return SetToString(CatalogVersionPlaceHolderTypeType(), set, false);
}

TCatalogVersionPlaceHolderTypes StringToPlaceHolders(const std::string& text) {
    int64_t mask = 0;
    try {
        mask = StringToSet(CatalogVersionPlaceHolderTypeType(), text);
    } catch (const Exception&) {
        mask = 0;
    }
    mask &= 0x3F;
    return mask ? static_cast<TCatalogVersionPlaceHolderTypes>(mask) : PlaceHolderBit(phtNone);
}

bool SameCatalogFile(const TCatalogItem& a, const TCatalogItem& b) {
    return a.MediumType == b.MediumType && a.MediumName == b.MediumName && a.MediumSerial == b.MediumSerial &&
           a.FileName == b.FileName;
}

bool IsThumbFileGuid(const std::string& guid) {
    if (guid.size() != 38 || guid.front() != '{' || guid.back() != '}') return false;
    for (size_t i = 1; i < 37; ++i) {
        char c = guid[i];
        bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace vx
