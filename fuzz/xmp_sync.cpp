// Fuzzes the EXIF/IPTC synchronisation: the bytes as a JPEG's metadata, imported into a packet, exported
// into a fresh document and the packet built.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "framework/message_dialogs.h"
#include "metadata/tif.h"
#include "metadata/xmp_packet.h"
#include "metadata/xmp_schema_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vx::TRecordingMessageService messages;
    static const bool ready = [] {
        setenv("TZ", "UTC0", 1);
        // The default mapping is saved into a private folder, never into the user's configuration.
        static char folder[] = "/tmp/vx-fuzz-XXXXXX";
        if (mkdtemp(folder)) {
            setenv("XDG_CONFIG_HOME", folder, 1);
            std::atexit([] { std::filesystem::remove_all(folder); });
        }
        vx::SetMessageService(&messages);
        vx::InitXmpMapping();
        vx::InitXmpSchemaCatalogue();
        vx::BuildDefaultMapping();
        return true;
    }();
    (void)ready;
    messages.Requests.clear();
    auto* tif = vx::Construct<vx::TTif>();
    auto* out = vx::Construct<vx::TTif>();
    auto* packet = vx::Construct<vx::TXMP>(true);
    packet->Silent = true;
    try {
        vx::TReadOnlyMemoryStream in(data, static_cast<int64_t>(size));
        tif->LoadFromJpegStream(in, false);
    } catch (const vx::Exception&) {
    }
    packet->ImportFromTif(*tif, true, true, true);
    if (tif->HasXmp()) packet->LoadFromStrings(tif->XMPData);
    packet->ExportTags(*out);
    std::vector<std::string> lines;
    packet->AppendXMLTo(lines);
    vx::FreeObject(packet);
    vx::FreeObject(out);
    vx::FreeObject(tif);
    return 0;
}
