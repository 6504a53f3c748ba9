// vx-meta: the metadata document from the command line, for tests and for looking at files.
//   vx-meta dump FILE    the full listing (every group) and the one-line summary
#include <cstdio>
#include <string>
#include <vector>

#include "metadata/tif.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: vx-meta dump FILE\n");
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    try {
        if (command == "dump" && argc == 3) return Dump(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vx-meta: %s\n", e.what());
        return 1;
    }
    return Usage();
}
