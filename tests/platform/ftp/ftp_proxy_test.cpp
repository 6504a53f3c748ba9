#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/ftp/ftp_client.h"
#include "testing/ftp_server.h"

namespace vx::testing {
namespace {

// A small HTTP CONNECT proxy on 127.0.0.1: records each request head and relays the tunnel.
class ConnectProxy {
public:
    ConnectProxy() {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listen_, 8);
        socklen_t len = sizeof a;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }
    ~ConnectProxy() {
        stop_ = true;
        shutdown(listen_, SHUT_RDWR);
        close(listen_);
        acceptor_.join();
        for (std::thread& t : tunnels_) t.join();
    }
    int Port() const { return port_; }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> g(lock_);
        return requests_;
    }

private:
    void Accept() {
        while (!stop_) {
            const int client = accept(listen_, nullptr, nullptr);
            if (client < 0) return;
            tunnels_.emplace_back([this, client] { Tunnel(client); });
        }
    }
    void Tunnel(int client) {
        std::string head;
        char c;
        while (head.find("\r\n\r\n") == std::string::npos && read(client, &c, 1) == 1) head += c;
        {
            std::lock_guard<std::mutex> g(lock_);
            requests_.push_back(head);
        }
        int port = 0;
        if (sscanf(head.c_str(), "CONNECT 127.0.0.1:%d", &port) != 1) {
            close(client);
            return;
        }
        const int server = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        if (connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(client);
            close(server);
            return;
        }
        const std::string ok = "HTTP/1.1 200 Connection established\r\n\r\n";
        (void)!write(client, ok.data(), ok.size());
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        char buffer[65536];
        while (poll(fds, 2, 200) >= 0 && !stop_) {
            bool closed = false;
            for (int i = 0; i < 2; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n <= 0 || write(fds[1 - i].fd, buffer, static_cast<size_t>(n)) != n) closed = true;
            }
            if (closed) break;
        }
        close(client);
        close(server);
    }

    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    std::vector<std::thread> tunnels_;
    std::mutex lock_;
    std::vector<std::string> requests_;
};

TEST(FtpProxy, TheControlAndDataConnectionsGoThroughTheTunnelWithItsCredentials) {
    if (!FtpServer::Available()) GTEST_SKIP() << "python3-pyftpdlib is not installed";
    FtpServer server;
    ASSERT_NE(server.Port(), 0);
    TempDir local;
    std::ofstream(local.file("a.jpg")) << "through the proxy";
    std::vector<std::string> log;
    {
        ConnectProxy proxy;
        TFtpClient client;
        client.Logging = true;
        client.OnLog = [&](const std::string& line, bool) { log.push_back(line); };
        TFtpConnectOptions o;
        o.Host = "127.0.0.1";
        o.Port = server.Port();
        o.User = FtpServer::kUser;
        o.Password = FtpServer::kPassword;
        o.ProxyHost = "127.0.0.1";
        o.ProxyPort = proxy.Port();
        o.ProxyUser = "proxyuser";
        o.ProxyPassword = "proxy secret";
        client.Connect(o);
        client.Store(local.file("a.jpg"), "a.jpg");
        client.Quit();
        const std::vector<std::string> requests = proxy.Requests();
        ASSERT_GE(requests.size(), 2u);  // the control connection and at least one data connection
        const std::string control = "CONNECT 127.0.0.1:" + std::to_string(server.Port()) + " ";
        EXPECT_EQ(requests[0].compare(0, control.size(), control), 0) << requests[0];
        // "proxyuser:proxy secret" in Base64
        EXPECT_NE(requests[0].find("Proxy-Authorization: Basic cHJveHl1c2VyOnByb3h5IHNlY3JldA=="), std::string::npos)
            << requests[0];
    }
    std::ifstream up(server.File("a.jpg"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(up), {}), "through the proxy");
    for (const std::string& line : log) {
        EXPECT_EQ(line.find("cHJveHl1c2VyOnByb3h5IHNlY3JldA"), std::string::npos) << line;
        EXPECT_EQ(line.find(FtpServer::kPassword), std::string::npos) << line;
    }
}

TEST(FtpProxy, WithoutAProxyHostEnvironmentProxiesStayOut) {
    if (!FtpServer::Available()) GTEST_SKIP() << "python3-pyftpdlib is not installed";
    FtpServer server;
    ASSERT_NE(server.Port(), 0);
    setenv("ftp_proxy", "http://127.0.0.1:9", 1);  // nothing listens on the discard port
    setenv("all_proxy", "http://127.0.0.1:9", 1);
    TFtpClient client;
    TFtpConnectOptions o;
    o.Host = "127.0.0.1";
    o.Port = server.Port();
    o.User = FtpServer::kUser;
    o.Password = FtpServer::kPassword;
    EXPECT_NO_THROW(client.Connect(o));
    unsetenv("ftp_proxy");
    unsetenv("all_proxy");
}

}  // namespace
}  // namespace vx::testing
