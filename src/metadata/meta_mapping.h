#pragma once
// Field mappings: an image-side field (an image item property, or an EXIF tag / IPTC dataset number in
// decimal) paired with a metadata field (an IPTC dataset name or an XMP property "prefix:name"), kept in
// an object-model model so that a set can be saved and loaded as a model file.
#include <string>

#include "framework/xom_model.h"

namespace vx {

class TImageMetaMapping : public TXOMObject {
public:
    VX_CLASS_INFO()
    const std::string& ImageField() const { return imageField_; }
    void SetImageField(const std::string& v) { imageField_ = v; }
    const std::string& NameSpace() const { return nameSpace_; }
    void SetNameSpace(const std::string& v) { nameSpace_ = v; }
    const std::string& MetaField() const { return metaField_; }
    void SetMetaField(const std::string& v) { metaField_ = v; }

private:
    std::string imageField_, nameSpace_, metaField_;
};

class TImageMetaMappings : public TXOMClassOf<TImageMetaMapping> {
public:
    VX_CLASS_INFO()
    TImageMetaMappings(std::string name, int flags, TPersistent* owner)
        : TXOMClassOf<TImageMetaMapping>(TImageMetaMapping::StaticClass(), std::move(name), flags, owner) {}

    // A new mapping with the three texts (an equal one already there is added again).
    TImageMetaMapping* AddMapping(const std::string& imageField, const std::string& nameSpace,
                                  const std::string& metaField);
    // The first mapping whose ImageField equals imageField without regard to case; nullptr for none.
    TImageMetaMapping* FindByImageField(const std::string& imageField) const;
};

class TImageMetaMappingModel : public TXOMModel {
public:
    VX_CLASS_INFO()
    explicit TImageMetaMappingModel(TComponent* owner = nullptr) : TXOMModel(owner) {}
    TImageMetaMappings* Mappings = nullptr;
    void AfterConstruction() override;
};

}  // namespace vx
