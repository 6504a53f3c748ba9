#include "platform/ftp/ftp_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "testing/ftp_server.h"

namespace vx::testing {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct FtpClientFixture : ::testing::Test {
    std::unique_ptr<FtpServer> server;
    TFtpClient client;
    TempDir local;
    std::vector<std::string> log;

    void SetUp() override {
        if (!FtpServer::Available()) GTEST_SKIP() << "python3-pyftpdlib is not installed";
        server = std::make_unique<FtpServer>();
        ASSERT_NE(server->Port(), 0) << server->Log();
        client.Logging = true;
        client.OnLog = [this](const std::string& line, bool sent) { log.push_back((sent ? "> " : "< ") + line); };
    }
    TFtpConnectOptions Options(bool passive = true) const {
        TFtpConnectOptions o;
        o.Host = "127.0.0.1";
        o.Port = server->Port();
        o.User = FtpServer::kUser;
        o.Password = FtpServer::kPassword;
        o.Passive = passive;
        return o;
    }
    std::string LocalFile(const std::string& name, const std::string& content) {
        const std::string path = local.file(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::string Log() const {
        std::string all;
        for (const std::string& l : log) all += l + "\n";
        return all;
    }
};

TEST_F(FtpClientFixture, StoresListsRetrievesAndDeletesInBothModes) {
    for (bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        client.Connect(Options(passive));
        EXPECT_TRUE(client.Connected());
        EXPECT_EQ(client.CurrentFolder(), "/");
        client.MakeDir("a b");
        client.ChangeDir("a b");
        EXPECT_EQ(client.CurrentFolder(), "/a b");
        EXPECT_EQ(client.PrintWorkingDir(), "/a b");
        const std::string content(200000, 'z');
        client.Store(LocalFile("p.jpg", content), "p%20q #1.jpg");
        EXPECT_EQ(ReadAll(server->File("a b/p%20q #1.jpg")), content);
        EXPECT_EQ(client.NameList("."), std::vector<std::string>{"p%20q #1.jpg"});
        client.MakeDir("sub");
        const auto entries = client.List("/a b/");
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(client.Retrieve("p%20q #1.jpg", 1 << 20), std::vector<uint8_t>(content.begin(), content.end()));
        EXPECT_THROW(client.Retrieve("p%20q #1.jpg", 1000), EFtpError);
        client.Delete("/a b/p%20q #1.jpg");
        EXPECT_FALSE(std::filesystem::exists(server->File("a b/p%20q #1.jpg")));
        client.ChangeDir("..");
        EXPECT_EQ(client.CurrentFolder(), "/");
        client.Quit();
        EXPECT_FALSE(client.Connected());
        std::filesystem::remove_all(server->File("a b"));
    }
    EXPECT_NE(Log().find("> EPRT"), std::string::npos) << Log();  // active mode was used once
    EXPECT_NE(Log().find("> EPSV"), std::string::npos);
}

TEST_F(FtpClientFixture, RefusalsRaiseWithTheServerReplyAndKeepTheConnection) {
    client.Connect(Options());
    try {
        client.ChangeDir("/missing");
        FAIL() << "no error";
    } catch (const EFtpError& e) {
        EXPECT_EQ(e.ReplyCode(), 550);
        EXPECT_EQ(std::string(e.what()).substr(0, 4), "550 ");
    }
    EXPECT_EQ(client.CurrentFolder(), "/");
    EXPECT_THROW(client.Delete("nothing.jpg"), EFtpError);
    EXPECT_TRUE(client.NameList("/missing/").empty());  // a refused list is empty
    client.MakeDir("still");                            // the same connection goes on
    EXPECT_TRUE(std::filesystem::is_directory(server->File("still")));
    EXPECT_EQ(Log().find("> USER", Log().find("> USER") + 1), std::string::npos);  // one login
}

TEST_F(FtpClientFixture, AListingPastTheCapRaisesAndTheConnectionGoesOn) {
    for (int i = 0; i < 40; ++i) std::ofstream(server->File("file-" + std::to_string(i) + ".jpg")) << "x";
    client.Connect(Options());
    ASSERT_EQ(client.NameList("/").size(), 40u);
    client.MaxListingSize = 200;
    EXPECT_THROW(client.NameList("/"), EFtpError);
    EXPECT_THROW(client.List("/"), EFtpError);
    client.MaxListingSize = 1 << 20;
    EXPECT_EQ(client.List("/").size(), 40u);
}

TEST_F(FtpClientFixture, WrongPasswordFails) {
    TFtpConnectOptions o = Options();
    o.Password = "wrong";
    EXPECT_THROW(client.Connect(o), EFtpError);
    EXPECT_FALSE(client.Connected());
}

TEST_F(FtpClientFixture, LineBreaksInArgumentsAreRefusedBeforeAnythingIsSent) {
    client.Connect(Options());
    EXPECT_THROW(client.MakeDir("a\r\nMKD x"), EFtpError);
    EXPECT_THROW(client.ChangeDir("/\r\nMKD x"), EFtpError);
    EXPECT_THROW(client.Store(LocalFile("a", "1"), "a\r\nMKD x.jpg"), EFtpError);
    EXPECT_THROW(client.Delete(std::string("a\0b", 3)), EFtpError);
    client.MakeDir("after");
    EXPECT_FALSE(std::filesystem::exists(server->File("x")));
    EXPECT_FALSE(std::filesystem::exists(server->File("x.jpg")));
    EXPECT_TRUE(std::filesystem::exists(server->File("after")));
    TFtpConnectOptions o = Options();
    o.User = "user\r\nSITE x";
    EXPECT_THROW(client.Connect(o), EFtpError);
    // A refused password is not repeated in the error the user sees.
    for (bool proxy : {false, true}) {
        o = Options();
        (proxy ? o.ProxyPassword : o.Password) = "s3cret\nSITE x";
        if (proxy) o.ProxyHost = "127.0.0.1";
        try {
            client.Connect(o);
            ADD_FAILURE() << "accepted";
        } catch (const EFtpError& e) {
            EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
        }
    }
}

TEST_F(FtpClientFixture, AbortStopsAStoreAndTheNextCallLogsInAgainInTheSameFolder) {
    client.Connect(Options());
    client.MakeDir("in");
    client.ChangeDir("in");
    int events = 0;
    client.OnWork = [&](int64_t) {
        if (++events == 1) client.Abort();
    };
    EXPECT_THROW(client.Store(LocalFile("big", std::string(20 << 20, 'b')), "big"), EFtpError);
    client.OnWork = nullptr;
    EXPECT_GE(events, 1);
    EXPECT_EQ(client.CurrentFolder(), "/in");
    EXPECT_EQ(client.PrintWorkingDir(), "/in");
    client.Store(LocalFile("small", "s"), "small");
    EXPECT_EQ(ReadAll(server->File("in/small")), "s");
}

TEST_F(FtpClientFixture, AServerKilledMidStoreFails) {
    client.Connect(Options());
    bool killed = false;
    client.OnWork = [&](int64_t done) {
        if (done > 0 && !killed) {
            killed = true;
            server->Kill();
        }
    };
    EXPECT_THROW(client.Store(LocalFile("big", std::string(50 << 20, 'b')), "big"), EFtpError);
    EXPECT_TRUE(killed);
    EXPECT_THROW(client.MakeDir("x"), EFtpError);
}

TEST_F(FtpClientFixture, ThePasswordNeverReachesTheLog) {
    client.Connect(Options());
    client.MakeDir("d");
    const std::string all = Log();
    EXPECT_NE(all.find("> USER user"), std::string::npos) << all;
    EXPECT_NE(all.find("> PASS ***"), std::string::npos) << all;
    EXPECT_EQ(all.find(FtpServer::kPassword), std::string::npos) << all;
}

}  // namespace
}  // namespace vx::testing
