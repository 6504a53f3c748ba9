// Fuzzes reading a previous upload manifest as it comes from a server (under the size caps), then the
// change test of a few records against it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/ftp_file_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* previous = vx::Construct<vx::TFTPFileModel>();
    auto* current = vx::Construct<vx::TFTPFileModel>();
    try {
        vx::LoadPreviousManifest(*previous, std::vector<uint8_t>(data, data + size));
        for (const char* name : {"a.jpg", "photos/A.JPG", vx::kFTPModelFileName}) {
            vx::TFTPFileItem* item = current->FTPItems->AddObject();
            item->SetFTPFileName(name);
            item->SetImageItemFileSize(12345);
            vx::NeedsUpload(previous->FTPItems, item);
        }
        vx::SortForUpload(previous);
        vx::GetTotalFileSize(previous->FTPItems);
    } catch (const vx::Exception&) {
    }
    vx::FreeObject(current);
    vx::FreeObject(previous);
    return 0;
}
