#pragma once
// A private temporary folder for one test, removed with everything in it when the test ends.
#include <filesystem>
#include <string>

namespace vx::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Runs a shell command and returns its standard output; exit status in *status when given.
std::string RunCommand(const std::string& command, int* status = nullptr);

// Whether a program is on PATH (outside judges are installed by scripts/install-deps).
bool HaveProgram(const std::string& name);

}  // namespace vx::testing
