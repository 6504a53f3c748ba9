#pragma once
// The catalog's records: one picture file (TCatalogItem) and one property or category (TCatalogItemProp).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/xom.h"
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

class TBaseCatalogItem : public TXOMObject {
public:
    VX_CLASS_INFO()
};

class TBaseCatalogItems : public TXOMClass {
public:
    VX_CLASS_INFO()
    using TXOMClass::TXOMClass;
};

// Typed access by index and in range-for loops over a catalog collection.
template <class Item, class Base>
class TCatalogListOf : public TXOMClassOf<Item, Base> {
public:
    using TXOMClassOf<Item, Base>::TXOMClassOf;
    struct Iter {
        const TCatalogListOf* list;
        int index;
        Item& operator*() const { return *list->GetItem(index); }
        Iter& operator++() {
            ++index;
            return *this;
        }
        bool operator!=(const Iter& other) const { return index != other.index; }
    };
    Iter begin() const { return {this, 0}; }
    Iter end() const { return {this, this->Count()}; }
    size_t size() const { return static_cast<size_t>(this->Count()); }
    bool empty() const { return this->Count() == 0; }
    Item& operator[](int index) const { return *this->GetItem(index); }
    Item& front() const { return *this->GetItem(0); }
    // A new object holding a copy of from.
    Item& AddCopy(const Item& from) {
        Item* item = this->AddObject();
        item->AssignFrom(&from);
        return *item;
    }
};

class TCatalogItemProps;

// A property or category of the catalog (a keyword, a place, an event ...) with its sub-properties.
class TCatalogItemProp : public TBaseCatalogItem {
public:
    VX_CLASS_INFO()
    void AfterConstruction() override;
    void BeforeDestruction() override;
    void DescribeProps() override;
    void AssignFrom(const TPersistent* source) override;
    std::string ToText() const override { return PropName; }

    TCatalogItemType CatalogType() const { return catalogType_; }
    // The sub-properties follow the type.
    void SetCatalogType(TCatalogItemType value);
    TCatalogItemProps& SubProps() const { return *subProps_; }

    std::string PropName;
    std::string PropValue;
    TObject* Data = nullptr;  // not owned
    bool Quick = false;
    TDateTime Created = 0;
    int ItemCount = -1;  // -1 until known

private:
    TCatalogItemType catalogType_ = citOther;
    TCatalogItemProps* subProps_ = nullptr;
};

// An object added takes the collection's catalog type.
class TCatalogItemProps : public TCatalogListOf<TCatalogItemProp, TBaseCatalogItems> {
public:
    VX_CLASS_INFO()
    TCatalogItemProps(std::string name = "", int flags = 0, TPersistent* owner = nullptr,
                      TCatalogItemType catalogType = citOther)
        : TCatalogListOf(TCatalogItemProp::StaticClass(), std::move(name), flags, owner), catalogType_(catalogType) {}
    TCatalogItemType CatalogType() const { return catalogType_; }
    void SetCatalogType(TCatalogItemType value);
    void ObjectAdded(TObject* sender, TOMObject* obj) override;

private:
    TCatalogItemType catalogType_;
};

// The catalog's record of one picture file.
class TCatalogItem : public TBaseCatalogItem {
public:
    VX_CLASS_INFO()
    void AfterConstruction() override;
    void BeforeDestruction() override;
    void DefineProperties(TFiler& filer) override;
    void AssignFrom(const TPersistent* source) override;
    // Back to a new record's values, keeping nothing of the previous file.
    void Reset();

    TCatalogItemProps& Definition() const { return *definition_; }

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
    TObject* Data = nullptr;  // not owned
    int HotItem = -1;  // -1 unset, else 0 or 1
    std::string VersionName;
    std::vector<uint8_t> ThumbStream;  // JPEG bytes

private:
    TCatalogItemProps* definition_ = nullptr;
};

class TCatalogItems : public TCatalogListOf<TCatalogItem, TBaseCatalogItems> {
public:
    VX_CLASS_INFO()
    TCatalogItems(std::string name = "", int flags = 0, TPersistent* owner = nullptr)
        : TCatalogListOf(TCatalogItem::StaticClass(), std::move(name), flags, owner) {}
};

// A data object of the stack's lifetime, built and freed the object model's way.
template <class T>
class TOwned {
public:
    TOwned() : obj_(Construct<T>()) {}
    ~TOwned() {
        if (obj_) FreeObject(obj_);
    }
    TOwned(TOwned&& other) noexcept : obj_(std::exchange(other.obj_, nullptr)) {}
    TOwned(const TOwned&) = delete;
    TOwned& operator=(const TOwned&) = delete;
    T& operator*() const { return *obj_; }
    T* operator->() const { return obj_; }

private:
    T* obj_;
};

// Both denote the same file: same medium and the same name, compared exactly.
bool SameCatalogFile(const TCatalogItem& a, const TCatalogItem& b);

// The GUID as the name of a thumbnail file: only its 38-character braced form is accepted, so a value read
// from a catalog file never names a path outside the thumbnail folders.
bool IsThumbFileGuid(const std::string& guid);

}  // namespace vx
