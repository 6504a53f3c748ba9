// 200 files of 300 KB to a pyftpdlib server on 127.0.0.1: the upload dialog's controller (one connection,
// folder probes, the name list, a delete of each file already there and one store per file) against one
// `curl -T "{a,b,...}"` process that stores the same files over one connection.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/ftp_upload_controller.h"
#include "framework/message_dialogs.h"
#include "platform/ui/password_store.h"
#include "testing/ftp_server.h"

namespace {

constexpr int kFiles = 200;
// One pass moves 200 * 307200 = 61440000 bytes, the amount both benchmarks report per iteration.
constexpr size_t kFileSize = 300 * 1024;

// The message service and password store are registered by address, so this object must outlive
// their use; Shared keeps it in a static. Members are destroyed in reverse order, so the server
// goes before the folder of files.
struct Fixture {
    vx::testing::TempDir local;
    std::unique_ptr<vx::testing::FtpServer> server;
    std::vector<std::string> files;
    vx::TRecordingMessageService messages;
    vx::TMemoryPasswordStore keyring;  // nothing remembered

    Fixture() {
        // QCoreApplication keeps referring to argc and argv after its constructor returns, so they
        // are static rather than locals of this constructor.
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        vx::SetMessageService(&messages);
        keyring.available = false;
        vx::SetPasswordStore(&keyring);
        std::string content(kFileSize, '\0');
        // Gives values from 0 to 250 that repeat every 251 bytes: 0, 138, 25 and so on. All files
        // share this content.
        for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7919 % 251);
        for (int i = 0; i < kFiles; ++i) {
            files.push_back(local.file("photo_" + std::to_string(i) + ".jpg"));
            // The temporary stream closes at the end of the statement, so the file is complete
            // before anything uploads it.
            std::ofstream(files.back(), std::ios::binary) << content;
        }
        // Stays null without pyftpdlib. Both benchmarks test the pointer and then the port, and
        // skip if either is missing.
        if (vx::testing::FtpServer::Available()) server = std::make_unique<vx::testing::FtpServer>();
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_UploadController(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.server || !f.server->Port()) return state.SkipWithError("no pyftpdlib server");
    auto* manifest = vx::Construct<vx::TFTPFileModel>();
    // The manifest is filled once and lent to the controller of every pass, so it is freed only
    // after the loop.
    for (const std::string& p : f.files) vx::AddUploadFile(manifest, p, nullptr, nullptr, nullptr, false, "", "");
    for (auto _ : state) {
        // A new controller each pass puts connecting and closing into the figure, as curl's
        // process start is in the other one.
        vx::TFtpUploadController c;
        c.Manifest = manifest;
        c.Create(f.local.file("profiles"));
        // The form is filled after Create, so these values stand whatever Create puts there.
        c.Form.Host = "127.0.0.1";
        c.Form.Port = f.server->Port();
        c.Form.User = vx::testing::FtpServer::kUser;
        c.Form.Password = vx::testing::FtpServer::kPassword;
        // A different folder from curl's, so neither benchmark finds the other's files. From the
        // second pass on, this one meets its own and has to delete them first.
        c.Form.Target = "/controller";
        c.Form.OnlyChanges = false;
        if (!c.Ok()) state.SkipWithError("upload failed");
        c.Close();
        // The message service lives as long as the fixture, so its list would otherwise grow from
        // pass to pass.
        f.messages.Requests.clear();
    }
    vx::FreeObject(manifest);
    state.SetBytesProcessed(state.iterations() * kFiles * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_UploadController)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CurlCommandLine(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.server || !f.server->Port()) return state.SkipWithError("no pyftpdlib server");
    std::string list;
    // Builds the a,b,c list for curl's own brace expansion; the single quotes in the command keep
    // the shell from expanding it first. The paths must therefore hold no comma, brace or single
    // quote.
    for (const std::string& p : f.files) list += (list.empty() ? "" : ",") + p;
    const std::string command = "curl -s --ftp-create-dirs --user '" + std::string(vx::testing::FtpServer::kUser) +
                                ":" + vx::testing::FtpServer::kPassword + "' -T '{" + list +
                                "}' ftp://127.0.0.1:" + std::to_string(f.server->Port()) + "/curl/";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    state.SetBytesProcessed(state.iterations() * kFiles * static_cast<int64_t>(kFileSize));
}
// The same five passes and wall clock as the controller. CPU time would miss nearly everything
// here, as the work is done in a child process.
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
