// Fuzzes the XMP number and date-time readers on any text: no crash, and the only failure is EConvertError.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "metadata/macro_params.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const bool utc = [] { return setenv("TZ", "UTC0", 1) == 0; }();
    (void)utc;
    const vx::TDateTime when = vx::XMPToDateTime(text);
    if (when != 0) vx::DateTimeToXMP(when);
    try {
        vx::FloatToXMP(vx::XMPToFloat(text));
    } catch (const vx::EConvertError&) {
    }
    return 0;
}
