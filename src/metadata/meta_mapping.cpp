/*
 * Fills and searches a list of field mappings and describes the mapping, list and model classes to
 * the object-model registry, so that the three texts and the model's list are reachable as named
 * properties.
 */
#include "metadata/meta_mapping.h"

#include "platform/rtl/sysutils.h"

namespace vx {

TImageMetaMapping* TImageMetaMappings::AddMapping(const std::string& imageField, const std::string& nameSpace,
                                                  const std::string& metaField) {
    TImageMetaMapping* m = AddObject();
    m->SetImageField(imageField);
    m->SetNameSpace(nameSpace);
    m->SetMetaField(metaField);
    return m;
}

// A linear scan in list order, so among duplicates the one added earliest wins.
TImageMetaMapping* TImageMetaMappings::FindByImageField(const std::string& imageField) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(GetItem(i)->ImageField(), imageField)) return GetItem(i);
    return nullptr;
}

// The list is created here and not in the constructor: Mappings stays nullptr until this has run,
// and the base step comes first.
void TImageMetaMappingModel::AfterConstruction() {
    TXOMModel::AfterConstruction();
    CreateClassOnce(Mappings, "Mappings", kClassOwnRelations | kClassOwnNotifiers, this);
}

const TClassInfo& TImageMetaMapping::StaticClass() {
    // The static reference makes the registration run once, on the first call; naming the parent's
    // StaticClass() as an argument gets the parent's description before this class registers.
    static const TClassInfo& info =
        TClassBuilder<TImageMetaMapping>("TImageMetaMapping", &TXOMObject::StaticClass())
            .Str("ImageField", &TImageMetaMapping::ImageField, &TImageMetaMapping::SetImageField)
            .Str("NameSpace", &TImageMetaMapping::NameSpace, &TImageMetaMapping::SetNameSpace)
            .Str("MetaField", &TImageMetaMapping::MetaField, &TImageMetaMapping::SetMetaField)
            .Register();
    return info;
}

const TClassInfo& TImageMetaMappings::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TImageMetaMappings>("TImageMetaMappings", &TXOMClass::StaticClass()).Register();
    return info;
}

const TClassInfo& TImageMetaMappingModel::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TImageMetaMappingModel>("TImageMetaMappingModel", &TXOMModel::StaticClass())
            .Obj<TImageMetaMappings>(
                "Mappings", [](const TImageMetaMappingModel& m) { return m.Mappings; }, nullptr, true)
            .Register();
    return info;
}

}  // namespace vx
