#pragma once
// Shared helpers of the metadata tests: running the judges and the vx-meta tool, fake ICC profiles.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace vx::testing {

// The lines of a text, optionally only those containing a piece.
inline std::set<std::string> Lines(const std::string& text, const std::string& mustContain = "") {
    std::set<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (mustContain.empty() || line.find(mustContain) != std::string::npos) out.insert(line);
    return out;
}

inline std::string Sh(const std::string& cmd) {
    int status = 0;
    std::string out = RunCommand(cmd + " 2>&1", &status);
    EXPECT_EQ(status, 0) << cmd << "\n" << out;
    return out;
}

inline std::string Exiftool(const std::string& args, const std::string& file) {
    std::string out = RunCommand("exiftool -s -s -s " + args + " '" + file + "'");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// vx-meta is built next to the tests: <build>/bin/vx-meta beside <build>/tests/test_metadata.
inline std::string ToolPath() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "vx-meta").string();
}

inline bool HaveJudges() {
    return HaveProgram("exiftool") && HaveProgram("exiv2") && HaveProgram("convert");
}

// A big ICC-shaped profile: header, "acsp" signature, the given colour space, patterned body.
inline std::vector<uint8_t> FakeIcc(size_t size, const char* space = "RGB ") {
    std::vector<uint8_t> p(size);
    for (size_t i = 0; i < size; ++i) p[i] = static_cast<uint8_t>(i % 251);
    for (int i = 0; i < 4; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * (3 - i)));
    std::copy_n("mntr", 4, p.begin() + 12);
    std::copy_n(space, 4, p.begin() + 16);
    std::copy_n("XYZ ", 4, p.begin() + 20);
    std::copy_n("acsp", 4, p.begin() + 36);
    std::fill(p.begin() + 128, p.begin() + 132, 0);
    return p;
}

}  // namespace vx::testing
