#pragma once
// A pyftpdlib server on 127.0.0.1 for one test: a fresh home folder, one user with write access, a port the
// system chose. Debian's own python3 runs it (the one python3-pyftpdlib installs for).
#include <sys/types.h>

#include <string>

#include "testing/temp_dir.h"

namespace vx::testing {

class FtpServer {
public:
    static constexpr const char* kUser = "user";
    static constexpr const char* kPassword = "secret pass";

    // Starts the server and waits for its start line; Port() is 0 when it could not start.
    explicit FtpServer(bool writable = true);
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    static bool Available();
    int Port() const { return port_; }
    const std::string& Home() const { return home_; }
    std::string File(const std::string& relative) const { return home_ + "/" + relative; }
    // What the server logged so far (every command it received).
    std::string Log() const;
    // Ends the server at once (SIGKILL), as a crash or a lost connection would.
    void Kill();

private:
    TempDir dir_;
    std::string home_;
    std::string log_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace vx::testing
