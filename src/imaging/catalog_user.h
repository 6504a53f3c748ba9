#pragma once
// The catalog's user record and its rights.
#include "framework/xom.h"

namespace vx {

// A right kept as bits: 100 sets $02, 200 $04, 300 $08, 400 $01 (each level sets those below it too).
class TAuthorizationItem : public TXOMObject {
public:
    VX_CLASS_INFO()
    void AfterConstruction() override;
    // 0, 100, 200, 300 or 400: the highest level whose bit is set.
    int Level() const;
    void SetLevel(int value);
    bool CanEdit() const { return (bits_ & 0x04) != 0; }

private:
    uint8_t bits_ = 0x02;
};

class TUserAuthorization : public TXOMObject {
public:
    VX_CLASS_INFO()
    ~TUserAuthorization() override;
    void AfterConstruction() override;

    TAuthorizationItem* Catalog = nullptr;
    TAuthorizationItem* User = nullptr;
    TAuthorizationItem* Image = nullptr;
};

class TzqUser : public TXOMObject {
public:
    VX_CLASS_INFO()
    ~TzqUser() override;
    void AfterConstruction() override;

    std::string UserName;
    std::string FullUserName;
    const std::string& DefaultShare() const { return defaultShare_; }
    void SetDefaultShare(const std::string& value);
    TUserAuthorization* Authorization = nullptr;

    // Nothing checks a user's password, so none is kept: an old file's value is read and dropped, and the
    // property is always written empty.
    std::string UserPassword() const { return std::string(); }
    void SetUserPassword(const std::string&) {}

private:
    std::string defaultShare_;
};

}  // namespace vx
