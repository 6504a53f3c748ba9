#pragma once
// IPTC fields as a list of name and value objects, as the metadata dialogs and the macros read them.
#include <string>

#include "framework/xom.h"

namespace vx {

class TIPTCTag : public TXOMObject {
public:
    VX_CLASS_INFO()
    int IPTCTagNumber = 0;
    std::string IPTCTagName;
    std::string IPTCTagValue;
    std::string IPTCTagDescription;
    // The field's maximum length from the IPTC dictionary (not stored).
    int MaxLength = 0;
};

class TIPTCTags : public TXOMClassOf<TIPTCTag> {
public:
    VX_CLASS_INFO()
    explicit TIPTCTags(std::string name = "IPTCTags", int flags = 0, TPersistent* owner = nullptr)
        : TXOMClassOf<TIPTCTag>(TIPTCTag::StaticClass(), std::move(name), flags, owner) {}
};

// Fills the list from the file's IPTC directory (read whole); without keepList the standard fields come
// first. Returns True.
bool ReadIptcTags(TIPTCTags& tags, const std::string& fileName, bool keepList);
// The 32 standard fields in dictionary order, each unless a tag of that name is there.
void AddStandardIptcTags(TIPTCTags& tags);
TIPTCTag* FindIptcTagByName(const TIPTCTags& tags, const std::string& name);
TIPTCTag* FindIptcTagByNumber(const TIPTCTags& tags, int number);

}  // namespace vx
