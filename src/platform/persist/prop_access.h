#pragma once
// Generic access to published properties by name, as the platform's type-information unit offers it:
// enumerations and sets as their names, objects as typed pointers. An unknown name raises EPropertyError;
// a value the property cannot take raises EPropertyConvertError.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/persist/object.h"

namespace vx {

const TPropInfo* FindPropInfo(const TObject& obj, const std::string& name);
const TPropInfo& GetPropInfo(const TObject& obj, const std::string& name);  // raises when unknown

int64_t GetOrdProp(const TObject& obj, const TPropInfo& p);
void SetOrdProp(TObject& obj, const TPropInfo& p, int64_t value);  // truncated to the property's size
double GetFloatProp(const TObject& obj, const TPropInfo& p);
void SetFloatProp(TObject& obj, const TPropInfo& p, double value);
std::string GetStrProp(const TObject& obj, const TPropInfo& p);
void SetStrProp(TObject& obj, const TPropInfo& p, const std::string& value);
TObject* GetObjectProp(const TObject& obj, const TPropInfo& p);
// Raises EPropertyConvertError when the object is not of the property's class.
void SetObjectProp(TObject& obj, const TPropInfo& p, TObject* value);
std::vector<std::string> GetLinesProp(const TObject& obj, const TPropInfo& p);
void SetLinesProp(TObject& obj, const TPropInfo& p, const std::vector<std::string>& lines);
TMethod GetMethodProp(const TObject& obj, const TPropInfo& p);
void SetMethodProp(TObject& obj, const TPropInfo& p, const TMethod& value);

// Enumerations by name: "omInserted"; Booleans "False"/"True". Raises on an unknown name.
std::string GetEnumProp(const TObject& obj, const TPropInfo& p);
void SetEnumProp(TObject& obj, const TPropInfo& p, const std::string& ident);
// Sets as comma-separated element names, "a,b" or "[a,b]"; reading accepts blanks and brackets.
std::string SetToString(const TEnumType& elements, int64_t mask, bool brackets);
int64_t StringToSet(const TEnumType& elements, const std::string& text);
std::string GetSetProp(const TObject& obj, const TPropInfo& p, bool brackets = false);
void SetSetProp(TObject& obj, const TPropInfo& p, const std::string& text);

// Truncates an ordinal to the storage of its property (what the platform's write does).
int64_t TruncateOrdinal(TOrdType type, int64_t value);

}  // namespace vx
