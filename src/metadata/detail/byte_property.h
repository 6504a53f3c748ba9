#pragma once
// The metadata objects keep their bytes in a vector; in model files they are one binary property each.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/persist/object.h"

namespace vx::detail {

// Written also when empty, so a stored object always names its bytes.
inline void DefineBytesProperty(TFiler& filer, const std::string& name, std::vector<uint8_t>& bytes) {
    filer.DefineBinaryProperty(
        name,
        [&bytes](TStream& in) {
            in.SetPosition(0);
            bytes = in.ReadBytes(in.Size());
        },
        [&bytes](TStream& out) {
            if (!bytes.empty()) out.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        },
        true);
}

}  // namespace vx::detail
