// Fuzzes the XMP packet reader and writer: the bytes as packet lines, parsed with the catalogue and without,
// built, parsed and built again. What we write must read back to the same text.
#include "metadata/xmp_packet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/message_dialogs.h"
#include "metadata/detail/text_lines.h"
#include "metadata/xmp_schema_catalogue.h"

namespace {

std::vector<std::string> Build(vx::TXMP& x) {
    std::vector<std::string> lines;
    x.AppendXMLTo(lines);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vx::TRecordingMessageService messages;
    static const bool ready = [] {
        setenv("TZ", "UTC0", 1);
        vx::SetMessageService(&messages);
        vx::InitXmpSchemaCatalogue();
        return true;
    }();
    (void)ready;
    messages.Requests.clear();
    const std::vector<std::string> lines =
        vx::detail::SplitTextLines(std::string(reinterpret_cast<const char*>(data), size));
    for (bool catalogue : {true, false}) {
        auto* first = vx::Construct<vx::TXMP>(catalogue);
        first->LoadFromStrings(lines);
        const std::vector<std::string> once = Build(*first);
        auto* second = vx::Construct<vx::TXMP>(catalogue);
        second->LoadFromStrings(once);
        if (Build(*second) != once) std::abort();
        vx::FreeObject(second);
        vx::FreeObject(first);
    }
    return 0;
}
