#pragma once
// Per-channel level lists: stored in effect objects and RAW settings, read by the levels, sepia and
// colour-balance transforms.
#include <cstdint>

#include "framework/xom.h"

namespace vx {

enum TAutoLevelColor : uint8_t { alcRed, alcGreen, alcBlue };
const TEnumType& AutoLevelColorType();

class TAutoLevelColorValue : public TXOMObject {
public:
    VX_CLASS_INFO()
    TAutoLevelColor Color = alcRed;
    int Level = 0;
};

class TAutoLevelColorValues : public TXOMClassOf<TAutoLevelColorValue> {
public:
    VX_CLASS_INFO()
    explicit TAutoLevelColorValues(TPersistent* owner = nullptr, std::string name = "AutoLevelColorValues")
        : TXOMClassOf<TAutoLevelColorValue>(TAutoLevelColorValue::StaticClass(), std::move(name), 0, owner) {}
};

// The first item of that colour, or null.
TAutoLevelColorValue* FindLevel(const TAutoLevelColorValues* list, TAutoLevelColor color);
// Sets the level of the colour's item, appending one when there is none.
void SetLevel(TAutoLevelColorValues* list, TAutoLevelColor color, int level);

}  // namespace vx
