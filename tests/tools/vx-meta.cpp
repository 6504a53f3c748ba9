// vx-meta: the metadata document from the command line, for tests and for looking at files.
//   vx-meta dump FILE        the full listing (every group) and the one-line summary
//   vx-meta carry SRC DST    SRC's metadata into the JPEG DST, as the save to a target size does
//   vx-meta strip FILE       removes Exif and IPTC from FILE
//   vx-meta xmp FILE         the XMP packet built after reading FILE (an image or a sidecar)
//   vx-meta sync SRC DST     SRC's EXIF and IPTC imported into a packet that is written into DST
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "metadata/tif.h"
#include "metadata/xmp_packet.h"
#include "metadata/xmp_schema_catalogue.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: vx-meta dump FILE | carry SRC DST | strip FILE | xmp FILE | sync SRC DST\n");
    return 2;
}

int Dump(const std::string& file) {
    vx::TTif doc;
    doc.FileName = file;
    doc.LoadFromFile(false, false);
    std::vector<std::string> lines;
    doc.GetMetadataText(lines, vx::tgAll);
    for (std::string line : lines) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        std::printf("%s\n", line.c_str());
    }
    std::printf("Summary: %s\n", doc.BuildExifSummary(", ", true).c_str());
    return 0;
}

void PrintNotes(const vx::TTif& doc) {
    for (const std::string& note : doc.WriteNotes()) std::fprintf(stderr, "vx-meta: %s\n", note.c_str());
}

int Carry(const std::string& source, const std::string& target) {
    vx::TTif doc;
    doc.FileName = source;
    doc.LoadFromFile(false, false);
    const bool written = doc.WriteMetadataToFile(target);
    PrintNotes(doc);
    if (!written) std::fprintf(stderr, "vx-meta: nothing written into %s\n", target.c_str());
    return written ? 0 : 1;
}

int Strip(const std::string& file) {
    vx::TTif doc;
    doc.FileName = file;
    doc.LoadFromFile(false, false);
    const bool exif = doc.RemoveExif(), iptc = doc.RemoveIptc();
    if (!exif && !iptc) return 0;
    const bool written = doc.SaveMetadata();
    PrintNotes(doc);
    if (!written) std::fprintf(stderr, "vx-meta: %s was not rewritten\n", file.c_str());
    return written ? 0 : 1;
}

int Xmp(const std::string& file) {
    vx::InitXmpSchemaCatalogue();
    auto* packet = vx::Construct<vx::TXMP>(true);
    packet->Silent = true;
    const bool found = packet->LoadFromFile(file);
    // A sidecar that exists but is no XML we read (or is too large) has no packet either.
    const bool read = found && packet->HasPacket();
    std::vector<std::string> lines;
    if (read) packet->AppendXMLTo(lines);
    vx::FreeObject(packet);
    vx::DoneXmpSchemaCatalogue();
    if (!found) {
        std::fprintf(stderr, "vx-meta: %s holds no XMP packet\n", file.c_str());
        return 1;
    }
    if (!read) {
        std::fprintf(stderr, "vx-meta: %s is no XMP packet that can be read\n", file.c_str());
        return 1;
    }
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    return 0;
}

// The containers the metadata document reads (it takes anything else for a picture without metadata).
bool KnownContainer(const std::string& file) {
    std::string ext = std::filesystem::path(file).extension().string();
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == ".CRW" || ext == ".X3F") return true;
    unsigned char head[2] = {0, 0};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(head), 2)) return false;
    return (head[0] == 0xFF && head[1] == 0xD8) || (head[0] == '8' && head[1] == 'B') ||
           (head[0] == 'F' && head[1] == 'U') || (head[0] == 0 && head[1] == 'M') ||
           (head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M');
}

// Why the picture's metadata cannot be read, empty when it can.
std::string Unreadable(const std::string& file) {
    if (::access(file.c_str(), R_OK) != 0) return std::strerror(errno);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return "it is not a file";
    if (!KnownContainer(file)) return "it is no JPEG, TIFF, Photoshop or camera picture";
    vx::TTif doc;
    doc.FileName = file;
    try {
        doc.LoadFromFile(false, false);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Why a packet could not be written into the file (the writer itself gives no reason).
std::string WhyNotWritten(const std::string& file) {
    if (::access(file.c_str(), W_OK) != 0) return std::strerror(errno);
    std::string reason = Unreadable(file);
    if (!reason.empty()) return reason;
    vx::TTif doc;
    doc.FileName = file;
    doc.LoadFromFile(true, false);
    return doc.LoadComplete() ? "its format cannot carry an XMP packet" : "its metadata could not be read whole";
}

int Sync(const std::string& source, const std::string& target) {
    // A file that is no picture has nothing to import; writing its empty packet would pass for a sync.
    if (const std::string reason = Unreadable(source); !reason.empty()) {
        std::fprintf(stderr, "vx-meta: %s cannot be read: %s\n", source.c_str(), reason.c_str());
        return 1;
    }
    vx::InitXmpMapping();
    vx::InitXmpSchemaCatalogue();
    auto* packet = vx::Construct<vx::TXMP>(true);
    packet->Silent = true;
    const bool read = packet->ImportFromImageFile(source, true, true, true);
    const bool written = read && packet->WriteToImage(target);
    vx::FreeObject(packet);
    vx::DoneXmpSchemaCatalogue();
    vx::DoneXmpMapping();
    if (!read) std::fprintf(stderr, "vx-meta: %s cannot be read\n", source.c_str());
    if (read && !written)
        std::fprintf(stderr, "vx-meta: nothing written into %s: %s\n", target.c_str(), WhyNotWritten(target).c_str());
    return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    try {
        if (command == "dump" && argc == 3) return Dump(argv[2]);
        if (command == "carry" && argc == 4) return Carry(argv[2], argv[3]);
        if (command == "strip" && argc == 3) return Strip(argv[2]);
        if (command == "xmp" && argc == 3) return Xmp(argv[2]);
        if (command == "sync" && argc == 4) return Sync(argv[2], argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vx-meta: %s\n", e.what());
        return 1;
    }
    return Usage();
}
