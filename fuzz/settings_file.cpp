// The settings file is user-editable text: parsing must never crash, and what it keeps must survive a
// write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const vx::TSettingsTree tree = vx::TSettingsTree::Parse(text);
        const std::string once = tree.Serialize();
        const std::string twice = vx::TSettingsTree::Parse(once).Serialize();
        if (once != twice) __builtin_trap();
    } catch (const vx::Exception&) {
    }
    return 0;
}
