/*
 * Describes a catalog user and the rights held in it to the property system, and manages the
 * lifetime of the nested objects. A user owns one authorization, which owns three right items,
 * each built in AfterConstruction and freed in the owner's destructor. A right's level is stored
 * as cumulative bits and read back from the highest one.
 */
#include "imaging/catalog_user.h"

#include "imaging/detail/field_props.h"
#include "imaging/image_library.h"

namespace vx {

const TClassInfo& TAuthorizationItem::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TAuthorizationItem>("TAuthorizationItem", &TXOMObject::StaticClass())
                                        .Int("Level", &TAuthorizationItem::Level, &TAuthorizationItem::SetLevel)
                                        .Register();
    return info;
}

void TAuthorizationItem::AfterConstruction() {
    TXOMObject::AfterConstruction();
    // A new right starts at 100, below the 200 that CanEdit needs.
    SetLevel(100);
}

int TAuthorizationItem::Level() const {
    int level = 0;
    // The tests run from the lowest level to the highest, so the last match wins: bits $06 give
    // 200, and $01 gives 400 whatever else is set.
    if (bits_ & 0x02) level = 100;
    if (bits_ & 0x04) level = 200;
    if (bits_ & 0x08) level = 300;
    if (bits_ & 0x01) level = 400;
    return level;
}

void TAuthorizationItem::SetLevel(int value) {
    // Values between levels round down: 250 sets $06 and reads back as 200. Anything below 100
    // clears all the bits.
    bits_ = 0;
    if (value >= 100) bits_ |= 0x02;
    if (value >= 200) bits_ |= 0x04;
    if (value >= 300) bits_ |= 0x08;
    if (value >= 400) bits_ |= 0x01;
}

const TClassInfo& TUserAuthorization::StaticClass() {
    static const TClassInfo& info = [] {
        using T = TUserAuthorization;
        TClassBuilder<T> b("TUserAuthorization", &TXOMObject::StaticClass());
        b.Obj<TAuthorizationItem>(
            "Catalog", [](const T& a) { return a.Catalog; }, nullptr, true);
        b.Obj<TAuthorizationItem>(
            "User", [](const T& a) { return a.User; }, nullptr, true);
        b.Obj<TAuthorizationItem>(
            "Image", [](const T& a) { return a.Image; }, nullptr, true);
        // Wrapped in std::cref because the lambda would otherwise return a copy, not the
        // registered object.
        return std::cref(b.Register());
    }();
    return info;
}

void TUserAuthorization::AfterConstruction() {
    TXOMObject::AfterConstruction();
    // The null tests keep items that already exist.
    if (!Catalog) Catalog = Construct<TAuthorizationItem>();
    if (!User) User = Construct<TAuthorizationItem>();
    if (!Image) Image = Construct<TAuthorizationItem>();
}

TUserAuthorization::~TUserAuthorization() {
    FreeObject(Image);
    FreeObject(User);
    FreeObject(Catalog);
}

const TClassInfo& TzqUser::StaticClass() {
    static const TClassInfo& info = [] {
        using T = TzqUser;
        TClassBuilder<T> b("TzqUser", &TXOMObject::StaticClass());
        VX_STR_FIELD(b, T, UserName);
        b.Str("UserPassword", &T::UserPassword, &T::SetUserPassword);
        VX_STR_FIELD(b, T, FullUserName);
        // Registered through its setter, so a value set as a property also goes through the locked
        // assignment.
        b.Str("DefaultShare", &T::DefaultShare, &T::SetDefaultShare);
        b.Obj<TUserAuthorization>(
            "Authorization", [](const T& u) { return u.Authorization; }, nullptr, true);
        return std::cref(b.Register());
    }();
    return info;
}

void TzqUser::AfterConstruction() {
    TXOMObject::AfterConstruction();
    if (!Authorization) Authorization = Construct<TUserAuthorization>();
}

TzqUser::~TzqUser() {
    FreeObject(Authorization);
}

void TzqUser::SetDefaultShare(const std::string& value) {
    // Read by the catalog while pictures load.
    LockedAssignString(defaultShare_, value);
}

}  // namespace vx
