// Fuzzes the binary component stream reader and, on what it accepts, the text writer and reader.
#include <cstddef>
#include <cstdint>

#include "platform/persist/component_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        vx::TReadOnlyMemoryStream in(data, static_cast<int64_t>(size));
        vx::TStreamComponent tree = vx::ReadBinaryComponent(in);
        std::string text = vx::FormatTextComponent(tree);
        vx::TMemoryStream out;
        vx::WriteBinaryComponent(out, vx::ParseTextComponent(text));
    } catch (const vx::Exception&) {
    }
    return 0;
}
