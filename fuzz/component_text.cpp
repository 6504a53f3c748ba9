// Fuzzes the text form of the component stream and the binary writer on what it accepts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/persist/component_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        vx::TStreamComponent tree = vx::ParseTextComponent(std::string(reinterpret_cast<const char*>(data), size));
        vx::TMemoryStream out;
        vx::WriteBinaryComponent(out, tree);
        out.SetPosition(0);
        vx::ReadBinaryComponent(out);
    } catch (const vx::Exception&) {
    }
    return 0;
}
