/*
 * Runs pyftpdlib as a child process whose output goes to a log file. The constructor polls that
 * log for the start line to learn the port, and Log() hands the same text to tests. pid_ is
 * positive only while there is a child to signal and reap.
 */
#include "testing/ftp_server.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

namespace vx::testing {

namespace {
const char* kPython = "/usr/bin/python3";
}

bool FtpServer::Available() {
    int status = 0;
    RunCommand(std::string(kPython) + " -c 'import pyftpdlib' >/dev/null 2>&1", &status);
    return status == 0;
}

FtpServer::FtpServer(bool writable) {
    home_ = dir_.file("home");
    log_ = dir_.file("server.log");
    std::filesystem::create_directories(home_);
    std::vector<std::string> args = {kPython, "-m",  "pyftpdlib", "-i",  "127.0.0.1", "-p",     "0",
                                     "-d",    home_, "-u",        kUser, "-P",        kPassword};
    if (writable) args.push_back("-w");
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Runs after the open above, so stderr joins stdout in the log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, kPython, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ < 0) return;
    const std::regex start(R"(>>> starting FTP server on 127\.0\.0\.1:(\d+), pid=(\d+) <<<)");
    // Up to 1000 rounds of 10 ms, about ten seconds; on a timeout port_ stays 0 and the destructor
    // still ends the child.
    for (int i = 0; i < 1000 && port_ == 0; ++i) {
        std::smatch m;
        const std::string text = Log();
        if (std::regex_search(text, m, start)) {
            port_ = std::stoi(m[1]);
            break;
        }
        // A child that exited early is reaped here; pid_ = -1 keeps the destructor from signalling
        // a process number that may be reused.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

FtpServer::~FtpServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Waits for the exit before the members go, so dir_ is removed only after the server has
        // stopped.
        waitpid(pid_, nullptr, 0);
    }
}

void FtpServer::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string FtpServer::Log() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace vx::testing
