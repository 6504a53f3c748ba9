// Fuzzes what the FTP client reads from a server: detailed listings, name lists and the 257 reply.
#include "platform/ftp/ftp_listing.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vx::ParseListing(text);
    vx::ParseNameList(text);
    vx::ParseWorkingFolderReply(text);
    return 0;
}
