#pragma once
// TImageDetail: the meta properties an effect writes into pictures: a template item for names, description
// and user fields, XMP lines, IPTC fields and the XMP schemas in use.
#include <string>
#include <vector>

#include "framework/xom.h"

namespace vx {

class TImageItem;
class TIPTCTags;

class TImageDetail : public TXOMObject {
public:
    VX_CLASS_INFO()
    ~TImageDetail() override;
    void AfterConstruction() override;

    std::string DetailName;
    TImageItem* ImageItem = nullptr;  // owned, with an empty FileName
    std::vector<std::string> XMP;
    TIPTCTags* IPTCTags = nullptr;  // owned, empty
    std::vector<std::string> MetaSchema;
};

class TImageDetails : public TXOMClassOf<TImageDetail> {
public:
    VX_CLASS_INFO()
    TImageDetails(std::string name, int flags, TPersistent* owner)
        : TXOMClassOf<TImageDetail>(TImageDetail::StaticClass(), std::move(name), flags, owner) {}
};

}  // namespace vx
