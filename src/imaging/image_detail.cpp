/*
 * Registers the meta detail class and its list class for persistence, and manages the two child
 * objects each detail owns. The static functions build their class record on the first call and
 * return that same record afterwards. AfterConstruction has to run before the children are used,
 * since both pointers start null.
 */
#include "imaging/image_detail.h"

#include "imaging/image_item.h"
#include "imaging/iptc_tags.h"
#include "platform/persist/class_builder.h"

namespace vx {

const TClassInfo& TImageDetail::StaticClass() {
    static const TClassInfo& info = [] {
        using T = TImageDetail;
        TClassBuilder<T> b("TImageDetail", &TXOMObject::StaticClass());
        b.Str(
            "DetailName", [](const T& d) { return d.DetailName; },
            [](T& d, const std::string& v) { d.DetailName = v; });
        // There is no setter here or for IPTCTags, so neither child can be replaced through its
        // property; only its contents change.
        b.Obj<TImageItem>(
            "ImageItem", [](const T& d) { return d.ImageItem; }, nullptr, true);
        b.Strings(
            "XMP", [](const T& d) { return d.XMP; }, [](T& d, const std::vector<std::string>& v) { d.XMP = v; });
        b.Obj<TIPTCTags>(
            "IPTCTags", [](const T& d) { return d.IPTCTags; }, nullptr, true);
        b.Strings(
            "MetaSchema", [](const T& d) { return d.MetaSchema; },
            [](T& d, const std::vector<std::string>& v) { d.MetaSchema = v; });
        return std::cref(b.Register());
    }();
    return info;
}

void TImageDetail::AfterConstruction() {
    TXOMObject::AfterConstruction();
    // Created only when still null, so a child that already exists is kept and not leaked.
    if (!ImageItem) ImageItem = Construct<TImageItem>();
    if (!IPTCTags) IPTCTags = Construct<TIPTCTags>("IPTCTags", 0, this);
}

TImageDetail::~TImageDetail() {
    FreeObject(IPTCTags);
    FreeObject(ImageItem);
}

const TClassInfo& TImageDetails::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TImageDetails>("TImageDetails", &TXOMClass::StaticClass()).Register();
    return info;
}

}  // namespace vx
