#pragma once
// The settings store: ReadRegistryValue and WriteRegistryValue under
// Software\<company key>\<application key>[\<section>] of the per-user settings file.
//
// Kinds written: small integers, integers and Booleans (0/1) as integers; single, double, date-time and
// currency as 8 bytes of an IEEE double (read back as a date-time variant with the same number; currency is
// stored as its value, so it reads back as that number); everything else as text. Integers read back as
// integers, strings and expandable strings as strings, 8-byte binaries as date-times; other binary lengths
// raise ERegistryException; multi-strings and unknown types read as an empty variant.
#include <string>

#include "framework/settings_file.h"
#include "platform/rtl/variant.h"

namespace vx {

// The stored value, or the default when the store is not ready, the key or the value is missing, or a name
// holds control characters.
Variant ReadRegistryValue(const std::string& section, const std::string& name, const Variant& defaultValue);
// Creates the key path when missing; does nothing when the store is not ready or the file cannot be written.
void WriteRegistryValue(const std::string& section, const std::string& name, const Variant& value);

// A company key that is empty or only blanks becomes "Tavrel"; otherwise it is kept unchanged.
void SetCompanyKey(const std::string& key);
void SetApplicationKey(const std::string& key);
std::string GetApplicationKey();
std::string GetCompanyKey();

// (Re)opens the store under "Tavrel"/"TVQ" and reads the date format values; DoneCommonSettings closes it.
void InitCommonSettings();
void DoneCommonSettings();
bool CommonSettingsReady();
// The file the store uses (fixed when the store is initialised).
std::string SettingsFileName();

// Start and end of the common-functions unit: the store, the heap meter, the private temporary folder.
void InitCommonUnit();
void DoneCommonUnit();

}  // namespace vx
