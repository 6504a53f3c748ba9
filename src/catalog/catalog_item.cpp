/*
 * Registers the catalog's records and collections with the object model and implements their
 * lifetime, copying and streaming. Each StaticClass builds its entry on the first call and names
 * its parent's, so parents are registered first. A record creates its sub-collection in
 * AfterConstruction and frees it in BeforeDestruction; copying and the accessors dereference it,
 * so they may run only between the two. A property's catalog type passes down through
 * SetCatalogType and ObjectAdded. The remaining functions convert placeholder sets to text and
 * check file identity and GUID form.
 */
#include "catalog/catalog_item.h"

#include <cctype>

#include "platform/persist/class_builder.h"
#include "platform/persist/prop_access.h"
#include "framework/translation.h"

namespace vx {

// The names stand in the enum's order, so a name's position is the kind's number: phtEmail at
// position 4 is bit 16 of a set.
const TEnumType& CatalogVersionPlaceHolderTypeType() {
    static const TEnumType t{
        "TCatalogVersionPlaceHolderType",
        {"phtNone", "phtAlbumDisplay", "phtWebDisplay", "phtSlideDisplay", "phtEmail", "phtPrint"}};
    return t;
}

// Bits 1 and 16, a mask of 17, give "phtNone,phtEmail".
std::string PlaceHoldersToString(TCatalogVersionPlaceHolderTypes set) {
    return SetToString(CatalogVersionPlaceHolderTypeType(), set, false);
}

TCatalogVersionPlaceHolderTypes StringToPlaceHolders(const std::string& text) {
    int64_t mask = 0;
    // Text that StringToSet rejects with an Exception counts as an empty set, so one bad value
    // does not stop a record from loading.
    try {
        mask = StringToSet(CatalogVersionPlaceHolderTypeType(), text);
    } catch (const Exception&) {
        mask = 0;
    }
    // Keeps the six bits of kinds 0 to 5: 0x60 becomes 0x20 (phtPrint), and 0x40 becomes 0. The
    // result is then turned into the phtNone bit if nothing is left, so callers never get an empty
    // set.
    mask &= 0x3F;
    return mask ? static_cast<TCatalogVersionPlaceHolderTypes>(mask) : PlaceHolderBit(phtNone);
}

const TEnumType& CatalogItemTypeType() {
    static const TEnumType t{"TCatalogItemType",
                             {"citOther", "citEntity", "citObject", "citPlaces", "citEvent", "citStyle", "citKeyWord",
                              "citAuto"}};
    return t;
}

const TClassInfo& TBaseCatalogItem::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TBaseCatalogItem>("TBaseCatalogItem", &TXOMObject::StaticClass()).Register();
    return info;
}

const TClassInfo& TBaseCatalogItems::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TBaseCatalogItems>("TBaseCatalogItems", &TXOMClass::StaticClass()).Register();
    return info;
}

// The C++ base is a template without class information of its own, so the registered parent is
// TBaseCatalogItems.
const TClassInfo& TCatalogItemProps::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TCatalogItemProps>("TCatalogItemProps", &TBaseCatalogItems::StaticClass()).Register();
    return info;
}

const TClassInfo& TCatalogItems::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TCatalogItems>("TCatalogItems", &TBaseCatalogItems::StaticClass()).Register();
    return info;
}

// Sets the type for later additions; objects already in the collection are not touched.
void TCatalogItemProps::SetCatalogType(TCatalogItemType value) {
    catalogType_ = value;
}

// The new property also hands the type on to its own sub-list. AddCopy assigns after adding, so a
// copy ends up with its source's type and not the collection's.
void TCatalogItemProps::ObjectAdded(TObject* sender, TOMObject* obj) {
    TCatalogListOf::ObjectAdded(sender, obj);
    if (auto* prop = dynamic_cast<TCatalogItemProp*>(obj)) prop->SetCatalogType(catalogType_);
}

// Created and ItemCount have no entry here, so they are not registered properties, although
// AssignFrom copies them.
const TClassInfo& TCatalogItemProp::StaticClass() {
    static const TClassInfo& info = [] {
        using P = TCatalogItemProp;
        TClassBuilder<P> b("TCatalogItemProp", &TBaseCatalogItem::StaticClass());
        b.Enum<TCatalogItemType>("CatalogType", CatalogItemTypeType(), &P::CatalogType, &P::SetCatalogType);
        b.Str(
            "PropName", [](const P& p) { return p.PropName; }, [](P& p, const std::string& v) { p.PropName = v; });
        b.Str(
            "PropValue", [](const P& p) { return p.PropValue; }, [](P& p, const std::string& v) { p.PropValue = v; });
        b.Obj<TObject>(
            "Data", [](const P& p) { return p.Data; }, [](P& p, TObject* v) { p.Data = v; }, false);
        // There is no setter: the sub-list belongs to the property and can be filled through it,
        // but not replaced.
        b.Obj<TCatalogItemProps>(
            "SubProps", [](const P& p) { return p.subProps_; }, nullptr, true);
        b.Bool(
            "Quick", [](const P& p) { return p.Quick; }, [](P& p, bool v) { p.Quick = v; });
        // A plain return would deduce a value type and copy the class information; the wrapper
        // keeps the reference to the registered one.
        return std::cref(b.Register());
    }();
    return info;
}

void TCatalogItemProp::AfterConstruction() {
    // Owned by this property, so the sub-list is no class of the model.
    if (!subProps_) subProps_ = Construct<TCatalogItemProps>(_("Sub Items"), 0, this, catalogType_);
    TBaseCatalogItem::AfterConstruction();
}

// Mirrors AfterConstruction: the base finishes while the sub-list still exists, then the list
// goes.
void TCatalogItemProp::BeforeDestruction() {
    TBaseCatalogItem::BeforeDestruction();
    FreeObject(subProps_);
    subProps_ = nullptr;
}

void TCatalogItemProp::DescribeProps() {
    TBaseCatalogItem::DescribeProps();
    if (TOMProp* p = DefineProp("SubProps", ptcRelationList)) p->Caption = _("Sub Items");
}

// The list may not exist yet; AfterConstruction then creates it with the type stored here.
void TCatalogItemProp::SetCatalogType(TCatalogItemType value) {
    catalogType_ = value;
    if (subProps_) subProps_->SetCatalogType(value);
}

// A source of another class gives only what the base copies. Data is copied as a pointer, so both
// properties then refer to one object that neither owns.
void TCatalogItemProp::AssignFrom(const TPersistent* source) {
    TBaseCatalogItem::AssignFrom(source);
    const auto* src = dynamic_cast<const TCatalogItemProp*>(source);
    if (!src || src == this) return;
    SetCatalogType(src->catalogType_);
    PropName = src->PropName;
    PropValue = src->PropValue;
    Data = src->Data;
    Quick = src->Quick;
    Created = src->Created;
    ItemCount = src->ItemCount;
}

// HotItem, VersionName and ThumbStream are not registered here; ThumbStream is handled in
// DefineProperties.
const TClassInfo& TCatalogItem::StaticClass() {
    static const TClassInfo& info = [] {
        using C = TCatalogItem;
        TClassBuilder<C> b("TCatalogItem", &TBaseCatalogItem::StaticClass());
        // The accessors outlive this function, so they capture the member pointer by value; only
        // the helper itself refers to b.
        auto str = [&b](const std::string& name, std::string C::*field) {
            b.Str(
                name, [field](const C& c) { return c.*field; }, [field](C& c, const std::string& v) { c.*field = v; });
        };
        str("FileName", &C::FileName);
        b.DateTime(
            "DateTimeStamp", [](const C& c) { return c.DateTimeStamp; }, [](C& c, TDateTime v) { c.DateTimeStamp = v; });
        b.Int<uint32_t>(
            "FileSize", [](const C& c) { return c.FileSize; }, [](C& c, uint32_t v) { c.FileSize = v; });
        b.DateTime(
            "FileStamp", [](const C& c) { return c.FileStamp; }, [](C& c, TDateTime v) { c.FileStamp = v; });
        b.Int<int>(
            "Rating", [](const C& c) { return c.Rating; }, [](C& c, int v) { c.Rating = v; });
        b.Enum<TMediumType>(
            "MediumType", MediumTypeType(), [](const C& c) { return c.MediumType; },
            [](C& c, TMediumType v) { c.MediumType = v; });
        str("MediumName", &C::MediumName);
        b.Int<int32_t>(
            "MediumSerial", [](const C& c) { return c.MediumSerial; }, [](C& c, int32_t v) { c.MediumSerial = v; });
        str("ImageName", &C::ImageName);
        b.Strings(
            "ImageDescription", [](const C& c) { return c.ImageDescription.Strings(); },
            [](C& c, const std::vector<std::string>& lines) {
                // AddStrings appends, so without the clear a second assignment would add to the
                // old lines.
                c.ImageDescription.Clear();
                c.ImageDescription.AddStrings(lines);
            });
        str("UDF1", &C::UDF1);
        str("UDF2", &C::UDF2);
        str("UDF3", &C::UDF3);
        str("UDF4", &C::UDF4);
        str("UDF5", &C::UDF5);
        str("ThumbFile", &C::ThumbFile);
        str("SmallFile", &C::SmallFile);
        str("MediumFile", &C::MediumFile);
        b.Set<TCatalogVersionPlaceHolderTypes>(
            "PlaceHolders", CatalogVersionPlaceHolderTypeType(), [](const C& c) { return c.PlaceHolders; },
            [](C& c, TCatalogVersionPlaceHolderTypes v) { c.PlaceHolders = v; });
        str("UserGUID", &C::UserGUID);
        b.Obj<TCatalogItemProps>(
            "Definition", [](const C& c) { return c.definition_; }, nullptr, true);
        b.Obj<TObject>(
            "Data", [](const C& c) { return c.Data; }, [](C& c, TObject* v) { c.Data = v; }, false);
        return std::cref(b.Register());
    }();
    return info;
}

void TCatalogItem::AfterConstruction() {
    // Starts as citOther, yet can hold properties of different types, since copying keeps each
    // one's own.
    if (!definition_) definition_ = Construct<TCatalogItemProps>("", 0, this, citOther);
    TBaseCatalogItem::AfterConstruction();
}

void TCatalogItem::BeforeDestruction() {
    TBaseCatalogItem::BeforeDestruction();
    FreeObject(definition_);
    definition_ = nullptr;
}

void TCatalogItem::DefineProperties(TFiler& filer) {
    TBaseCatalogItem::DefineProperties(filer);
    filer.DefineBinaryProperty(
        "ThumbStream",
        [this](TStream& in) {
            // Takes everything from the current position to the end: size 5000 at position 0 gives
            // 5000 bytes, and an empty stream clears the old picture.
            ThumbStream.resize(static_cast<size_t>(in.Size() - in.Position()));
            if (!ThumbStream.empty()) in.ReadBuffer(ThumbStream.data(), static_cast<int64_t>(ThumbStream.size()));
        },
        [this](TStream& out) { out.WriteBytes(ThumbStream); }, true);
    // Always written empty; whatever an old file holds there is skipped.
    filer.DefineBinaryProperty(
        "MiniThumbStream", [](TStream& in) { in.Seek(0, SeekOrigin::End); }, [](TStream&) {}, true);
}

void TCatalogItem::AssignFrom(const TPersistent* source) {
    const auto* src = dynamic_cast<const TCatalogItem*>(source);
    // Must come before any copying: assigning a record to itself would clear its definition below
    // and then find nothing to copy.
    if (src == this) return;
    TBaseCatalogItem::AssignFrom(source);
    if (!src) return;
    FileName = src->FileName;
    DateTimeStamp = src->DateTimeStamp;
    FileSize = src->FileSize;
    FileStamp = src->FileStamp;
    Rating = src->Rating;
    MediumType = src->MediumType;
    MediumName = src->MediumName;
    MediumSerial = src->MediumSerial;
    ImageName = src->ImageName;
    ImageDescription = src->ImageDescription;
    UDF1 = src->UDF1;
    UDF2 = src->UDF2;
    UDF3 = src->UDF3;
    UDF4 = src->UDF4;
    UDF5 = src->UDF5;
    ThumbFile = src->ThumbFile;
    SmallFile = src->SmallFile;
    MediumFile = src->MediumFile;
    PlaceHolders = src->PlaceHolders;
    UserGUID = src->UserGUID;
    Data = src->Data;
    HotItem = src->HotItem;
    VersionName = src->VersionName;
    ThumbStream = src->ThumbStream;
    // Emptied first so the result matches the source and is not a mix of both. AssignFrom then
    // gives each new property its source's catalog type.
    definition_->Clear();
    for (int n = 0; n < src->definition_->Count(); ++n) definition_->AddObject()->AssignFrom(src->definition_->GetItem(n));
}

// Copies a newly built record over this one, which empties the definition and thumbnail and puts
// Rating to 0 and HotItem to -1. The GUID is cleared last so that the copy cannot leave one
// behind.
void TCatalogItem::Reset() {
    TOwned<TCatalogItem> fresh;
    AssignFrom(&*fresh);
    SetGUID("");
}

bool SameCatalogFile(const TCatalogItem& a, const TCatalogItem& b) {
    return a.MediumType == b.MediumType && a.MediumName == b.MediumName && a.MediumSerial == b.MediumSerial &&
           a.FileName == b.FileName;
}

// 38 characters are 2 braces, 32 hex digits and 4 dashes. The dashes at 9, 14, 19 and 24 split the
// digits 8-4-4-4-12; either letter case passes, while a short form such as "{0}" fails. The size
// test runs first because front() and back() need a non-empty string.
bool IsThumbFileGuid(const std::string& guid) {
    if (guid.size() != 38 || guid.front() != '{' || guid.back() != '}') return false;
    for (size_t i = 1; i < 37; ++i) {
        char c = guid[i];
        bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        // isxdigit is undefined for negative values, which a plain char can have; hence the cast.
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace vx
