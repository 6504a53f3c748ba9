/*
 * Keeps named settings as variants: each read or write builds a key path from the company key, the
 * application key and a section, and hands the disk work to a TSettingsFile. One process-wide
 * StoreState holds these parts, and the public functions here reach it under CommonLock or through
 * a function that takes it. Until OpenLocked has run, reads give the default and writes do
 * nothing. The Init functions open the store, and SetCompanyKey, SetApplicationKey and
 * GetApplicationKey open it on demand. The typed readers wrap ReadRegistryValue and turn an
 * exception into the caller's default.
 */
#include "framework/settings_store.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "framework/common_lock.h"
#include "framework/common_strings.h"
#include "framework/file_functions.h"

namespace vx {

namespace {

constexpr const char* kDefaultCompany = "Tavrel";
constexpr const char* kDefaultApplication = "TVQ";

// Ready and Accessor are set together in OpenLocked and cleared together in the Done functions, so
// a caller holding CommonLock sees them agree.
struct StoreState {
    std::string Company = kDefaultCompany;
    std::string Application = kDefaultApplication;
    std::unique_ptr<TSettingsFile> Accessor;
    bool Ready = false;
    std::unique_ptr<THeapStatus> HeapMeter;
};

StoreState& Store() {
    static auto* state = new StoreState;  // outlives every unit that may still call in
    return *state;
}

// Normalizing drops the gaps that empty parts leave: with an empty application key, section "Raw"
// gives "Software\Tavrel\Raw". A section may hold backslashes itself and then reaches several
// levels down.
std::string KeyPath(const StoreState& s, const std::string& section) {
    std::string path = "Software\\" + s.Company + "\\" + s.Application;
    if (!section.empty()) path += "\\" + section;
    return NormalizeKeyPath(path);
}

// Control characters count as blank too, and so does an empty string. The unsigned cast keeps
// UTF-8 bytes from 0x80 up from comparing as negative and passing for blanks.
bool IsBlank(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) > ' ') return false;
    return true;
}

std::vector<uint8_t> DoubleBytes(double d) {
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), &d, 8);
    return bytes;
}

// The kind written decides what a later read returns. The invariant format settings keep the
// stored text independent of the user's date format, which OpenLocked may change.
TRegValue ValueFor(const std::string& name, const Variant& value) {
    switch (value.Type()) {
        case varShortInt:
        case varByte:
        case varSmallint:
        case varWord:
        case varInteger:
            // A negative number survives the round trip: -1 is stored as 4294967295, and the cast
            // to int32_t in ReadRegistryValue makes it -1 again.
            return TRegValue::Integer(name, static_cast<uint32_t>(value.AsInteger()));
        case varBoolean:
            return TRegValue::Integer(name, value.AsBoolean() ? 1 : 0);
        case varSingle:
        case varDouble:
        case varDate:
        case varCurrency:
            return TRegValue::Binary(name, DoubleBytes(value.AsDouble(InvariantFormatSettings())));
        default:
            return TRegValue::String(name, VarToStr(value, InvariantFormatSettings()));
    }
}

// The caller holds CommonLock, and ReadRegistryValue takes it again below, so the lock has to be
// re-entrant. Application goes back to its default, but Company stays as it is, so the date values
// come from the key of the company set at that moment.
void OpenLocked(StoreState& s) {
    s.Application = kDefaultApplication;
    s.Accessor = std::make_unique<TSettingsFile>(DefaultSettingsFileName());
    // Must come before the two reads below: ReadRegistryValue returns the default as long as Ready
    // is false.
    s.Ready = true;
    TFormatSettings& fs = FormatSettings();
    // A damaged value must not stop the program from starting: it leaves the format as it is.
    try {
        const std::string separator =
            VarToStr(ReadRegistryValue("", "XRVDateSeparator", Variant(std::string(1, fs.DateSeparator))));
        // The separator is one byte: the first byte of a longer UTF-8 character would break every date.
        if (!separator.empty() && static_cast<unsigned char>(separator[0]) < 0x80) fs.DateSeparator = separator[0];
        const std::string shortDate =
            VarToStr(ReadRegistryValue("", "XRVShortDateFormat", Variant(fs.ShortDateFormat)));
        if (!shortDate.empty()) fs.ShortDateFormat = shortDate;  // an empty pattern would mean "c", itself
    } catch (const Exception&) {
    }
}

}  // namespace

Variant ReadRegistryValue(const std::string& section, const std::string& name, const Variant& defaultValue) {
    std::lock_guard guard(CommonLock());
    StoreState& s = Store();
    if (!s.Ready || !s.Accessor) return defaultValue;
    const std::string path = KeyPath(s, section);
    if (!IsValidKeyPath(path) || !IsValidValueName(name)) return defaultValue;
    const TRegKey* key = s.Accessor->Snapshot().FindKey(path);
    if (!key) return defaultValue;
    const TRegValue* v = key->FindValue(name);
    if (!v) return defaultValue;
    switch (v->DataType) {
        case TRegDataType::rdString:
        case TRegDataType::rdExpandString:
            return Variant(v->Text);
        case TRegDataType::rdInteger:
            return Variant(static_cast<int32_t>(v->DWord));
        case TRegDataType::rdBinary: {
            // Only 8 bytes can be copied into the double; any other length would read past the
            // data or leave part of the number unset.
            if (v->Bytes.size() != 8) throw ERegistryException("Invalid data type for '" + name + "'");
            double d;
            std::memcpy(&d, v->Bytes.data(), 8);
            return Variant::FromDateTime(d);
        }
        default:
            return Variant();
    }
}

// The stored value may be of another kind, so both the read and the conversion stand inside the
// try: an Exception from either gives the default.
int32_t ReadRegistryInteger(const std::string& section, const std::string& name, int32_t defaultValue) {
    try {
        return ReadRegistryValue(section, name, Variant(defaultValue)).AsInteger();
    } catch (const Exception&) {
        return defaultValue;
    }
}

bool ReadRegistryBoolean(const std::string& section, const std::string& name, bool defaultValue) {
    try {
        return ReadRegistryValue(section, name, Variant(defaultValue)).AsBoolean();
    } catch (const Exception&) {
        return defaultValue;
    }
}

std::string ReadRegistryString(const std::string& section, const std::string& name, const std::string& defaultValue) {
    try {
        return VarToStr(ReadRegistryValue(section, name, Variant(defaultValue)));
    } catch (const Exception&) {
        return defaultValue;
    }
}

void WriteRegistryValue(const std::string& section, const std::string& name, const Variant& value) {
    std::lock_guard guard(CommonLock());
    StoreState& s = Store();
    if (!s.Ready || !s.Accessor) return;
    const std::string path = KeyPath(s, section);
    // CreateKey requires a valid path, so names are checked before the change is handed to Update.
    if (!IsValidKeyPath(path) || !IsValidValueName(name)) return;
    TRegValue stored = ValueFor(name, value);
    s.Accessor->Update([&](TSettingsTree& tree) { tree.CreateKey(path).SetValue(std::move(stored)); });
}

void InitCommonSettings() {
    std::lock_guard guard(CommonLock());
    OpenLocked(Store());
}

void DoneCommonSettings() {
    std::lock_guard guard(CommonLock());
    // After this, reads fall back to their defaults, though the next SetCompanyKey,
    // SetApplicationKey or GetApplicationKey opens the store again.
    Store().Accessor.reset();
    Store().Ready = false;
}

bool CommonSettingsReady() {
    std::lock_guard guard(CommonLock());
    return Store().Ready;
}

std::string SettingsFileName() {
    std::lock_guard guard(CommonLock());
    return Store().Accessor ? Store().Accessor->FileName() : std::string();
}

void SetCompanyKey(const std::string& key) {
    std::lock_guard guard(CommonLock());
    if (!Store().Ready) OpenLocked(Store());
    // No reopening is needed, as KeyPath is built anew for each access. The date formats already
    // read under the former company key stay in force.
    Store().Company = IsBlank(key) ? kDefaultCompany : key;
}

void SetApplicationKey(const std::string& key) {
    std::lock_guard guard(CommonLock());
    // Opening has to come before the assignment, because OpenLocked resets Application and would
    // wipe out the new key.
    if (!Store().Ready) OpenLocked(Store());
    Store().Application = key;
}

std::string GetApplicationKey() {
    std::lock_guard guard(CommonLock());
    if (!Store().Ready) OpenLocked(Store());
    return Store().Application;
}

std::string GetCompanyKey() {
    std::lock_guard guard(CommonLock());
    return Store().Company;
}

void InitCommonUnit() {
    std::lock_guard guard(CommonLock());
    StoreState& s = Store();
    s.HeapMeter = std::make_unique<THeapStatus>();
    // Reset before OpenLocked, which does not touch Company but reads the date formats under it.
    s.Company = kDefaultCompany;
    OpenLocked(s);
}

void DoneCommonUnit() {
    std::lock_guard guard(CommonLock());
    StoreState& s = Store();
    s.HeapMeter.reset();
    s.Accessor.reset();
    s.Ready = false;
    s.Company = kDefaultCompany;
    s.Application = kDefaultApplication;
    RemoveTempFolder();
}

}  // namespace vx
