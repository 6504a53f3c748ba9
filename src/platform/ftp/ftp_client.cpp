/*
 * Runs FTP operations over one libcurl handle that keeps its connection between calls. Connect has
 * to come first, as it creates the handle and the root URL. An operation then resolves its path
 * against the client-side current folder, resets the options with Prepare, adds its own and calls
 * Perform. During the call libcurl's debug callback supplies the log and the server replies, which
 * decide how commands succeeded and what an exception says.
 */
#include "platform/ftp/ftp_client.h"

#include <curl/curl.h>
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace vx {

namespace {

// Shared by all clients, because libcurl's global setup is meant to run once per process.
std::once_flag curlInit;

// Three digits and a blank end a reply; "230-Welcome" is a continuation line and "230 Logged in"
// the final one.
bool IsFinalReply(const std::string& line) {
    return line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
           std::isdigit(static_cast<unsigned char>(line[1])) && std::isdigit(static_cast<unsigned char>(line[2])) &&
           line[3] == ' ';
}

// Gives 0 when there is no final reply, which lies outside every success range tested below.
int ReplyCode(const std::string& line) {
    return IsFinalReply(line) ? std::stoi(line.substr(0, 3)) : 0;
}

// What goes to the log: the argument of a password command and proxy credentials never do.
std::string Masked(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.compare(0, 5, "PASS ") == 0) return "PASS ***";
    // Header names are compared without regard to case, as HTTP allows any.
    if (line.size() >= 20 && strncasecmp(line.c_str(), "Proxy-Authorization:", 20) == 0)
        return "Proxy-Authorization: ***";
    return line;
}

// Escapes one path part, so a blank, "#", "?" or "%" in a file name stays part of the name instead
// of acting as URL syntax.
std::string EncodeSegment(CURL* curl, const std::string& segment) {
    char* e = curl_easy_escape(curl, segment.data(), static_cast<int>(segment.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

}  // namespace

// A line break would end the command and turn the rest into a second one, and a zero byte would
// cut the text off in C calls. With secret set the message leaves the text out, so a password does
// not reach an error display.
void CheckFtpArgument(const std::string& text, bool secret) {
    for (char c : text)
        if (c == '\r' || c == '\n' || c == '\0')
            throw EFtpError(secret ? std::string("Invalid character in FTP password.")
                                   : "Invalid character in FTP argument: " + std::string(text.c_str()),
                            0);
}

// Holds the handle and the state of the running call. Quote commands and replies are matched by
// index: nextQuote is the next command expected to be sent, and awaiting the one sent but not yet
// answered, or -1.
struct TFtpClient::Impl {
    TFtpClient* owner;
    CURL* curl = nullptr;
    std::string rootUrl;  // "ftp://host:port/"
    TFtpConnectOptions options;
    std::string current = "/";
    // Guards lastReply, which the callbacks write during a call while LastReply() may read it from
    // another thread.
    mutable std::mutex replyLock;
    std::string lastReply;
    std::string partial;  // an incoming reply chunk without its line end yet
    // Quote commands of the running call and the final reply each received.
    std::vector<std::string> quotes;
    std::vector<std::string> quoteReplies;
    int awaiting = -1;
    size_t nextQuote = 0;
    bool transfer = false;
    bool upload = false;

    // Every line is logged, but only a final one becomes lastReply and settles the waiting quote
    // command, so a multi-line answer counts once.
    void OnReplyLine(const std::string& line) {
        if (owner->Logging && owner->OnLog) owner->OnLog(Masked(line), false);
        if (!IsFinalReply(line)) return;
        {
            std::lock_guard<std::mutex> guard(replyLock);
            lastReply = line;
        }
        if (awaiting >= 0) {
            quoteReplies[static_cast<size_t>(awaiting)] = line;
            awaiting = -1;
        }
    }

    // Splits what libcurl sent into lines and recognises our own commands among libcurl's.
    // Comparing with just the next expected quote keeps the order: in CWD, PWD, a PWD that libcurl
    // sends by itself at login is not taken for ours, because CWD is still due.
    void OnSent(const std::string& text) {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            start = end + 1;
            if (line.empty()) continue;
            if (owner->Logging && owner->OnLog) owner->OnLog(Masked(line), true);
            if (nextQuote < quotes.size() && line == quotes[nextQuote]) awaiting = static_cast<int>(nextQuote++);
        }
    }

    static int Debug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
        auto* self = static_cast<Impl*>(user);
        const std::string text(data, size);
        if (type == CURLINFO_HEADER_OUT) {
            self->OnSent(text);
        } else if (type == CURLINFO_HEADER_IN) {
            // Data may arrive cut anywhere, so lines are put together first: "22" followed by "0
            // Ready\r\n" gives one line, "220 Ready". An unfinished rest waits for the next chunk.
            self->partial += text;
            size_t nl;
            while ((nl = self->partial.find('\n')) != std::string::npos) {
                std::string line = self->partial.substr(0, nl);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                self->partial.erase(0, nl + 1);
                self->OnReplyLine(line);
            }
        } else if (type == CURLINFO_TEXT && self->owner->OnStatus) {
            std::string line = text;
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            // libcurl's own notes are the status texts; only the connection ones are of interest to a user.
            if (line.rfind("Connected to", 0) == 0 || line.rfind("Trying", 0) == 0) self->owner->OnStatus(line);
        }
        return 0;
    }

    // Reports bytes for uploads and downloads but not for listings or commands, which leave
    // transfer false. A non-zero result makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which
    // Fail turns into the abort error.
    static int Progress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
        auto* self = static_cast<Impl*>(user);
        if (self->transfer && self->owner->OnWork) self->owner->OnWork(self->upload ? ulnow : dlnow);
        return self->owner->abortRequested_ ? 1 : 0;
    }

    // Every option set afresh for each call; the reset keeps the live connection.
    void Prepare(const std::string& url) {
        curl_easy_reset(curl);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(curl, CURLOPT_USERNAME, options.User.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, options.Password.c_str());
        // Sends the full path with the transfer command instead of changing folders first, so the
        // result does not depend on the server's current folder.
        curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
        // "-" selects active mode with libcurl's default address; a null pointer leaves it
        // passive.
        curl_easy_setopt(curl, CURLOPT_FTPPORT, options.Passive ? nullptr : "-");
        curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 1L);
        curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, 65536L);
        // Keeps libcurl from using signals for timeouts, which would be unsafe in a program with
        // several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // The debug callback is called only in verbose mode, and reply tracking depends on it,
        // even with logging off.
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &Impl::Debug);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
        // Progress is off by default in libcurl; without this line an abort request would go
        // unnoticed.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Impl::Progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        if (options.ProxyHost.empty()) {
            curl_easy_setopt(curl, CURLOPT_PROXY, "");
        } else {
            curl_easy_setopt(curl, CURLOPT_PROXY, options.ProxyHost.c_str());
            curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(options.ProxyPort));
            curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
            // Tunnels FTP through the proxy with CONNECT; otherwise libcurl would send the proxy
            // an HTTP request for the ftp URL and there would be no FTP commands or replies.
            curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
            if (!options.ProxyUser.empty()) {
                curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, options.ProxyUser.c_str());
                curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, options.ProxyPassword.c_str());
            }
        }
        // Leftovers of an earlier call must not be matched with this one. Callers set transfer and
        // the quotes after Prepare, because it clears them.
        quotes.clear();
        quoteReplies.clear();
        awaiting = -1;
        nextQuote = 0;
        partial.clear();
        transfer = false;
    }

    [[noreturn]] void Fail(CURLcode code, const char* errorBuffer) {
        std::string reply;
        {
            std::lock_guard<std::mutex> guard(replyLock);
            reply = lastReply;
        }
        const int replyCode = ReplyCode(reply);
        // These errors mean the connection was not made or is gone. Others, such as a missing
        // file, leave the client connected.
        if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_LOGIN_DENIED ||
            code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING ||
            code == CURLE_OPERATION_TIMEDOUT || code == CURLE_WEIRD_SERVER_REPLY || code == CURLE_COULDNT_RESOLVE_PROXY)
            owner->connected_ = false;
        if (code == CURLE_ABORTED_BY_CALLBACK) {
            // The request is used up here; left set, it would also stop the next call.
            owner->abortRequested_ = false;  // taken up
            throw EFtpError("Transfer aborted.", 0);
        }
        std::string message = errorBuffer && *errorBuffer ? errorBuffer : curl_easy_strerror(code);
        // A refusal by the server says more than libcurl's text: after "550 No such file" that
        // line is the message and 550 the code.
        if (replyCode >= 400 && code != CURLE_COULDNT_CONNECT) message = reply;
        throw EFtpError(message, replyCode);
    }

    void Perform() {
        char errorBuffer[CURL_ERROR_SIZE] = {0};
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        {
            std::lock_guard<std::mutex> guard(replyLock);
            // Cleared so that a failure before the server answers is not explained by an older
            // reply.
            lastReply.clear();
        }
        const CURLcode code = curl_easy_perform(curl);
        if (code != CURLE_OK) Fail(code, errorBuffer);
    }

    // Runs commands on the control connection, each judged by its own reply; returns the replies.
    std::vector<std::string> Commands(const std::vector<std::string>& commands) {
        for (const std::string& c : commands) CheckFtpArgument(c);
        Prepare(rootUrl);
        // No body means no transfer: libcurl connects if needed and just runs the quotes.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        curl_slist* list = nullptr;
        // "*": a refusal does not end the call (libcurl would close the connection).
        for (const std::string& c : commands) list = curl_slist_append(list, ("*" + c).c_str());
        curl_easy_setopt(curl, CURLOPT_QUOTE, list);
        // Kept without the "*", which libcurl strips before sending; OnSent compares with the line
        // as sent.
        quotes = commands;
        // One slot per command, so the index in awaiting is valid; a command left unanswered keeps
        // an empty string.
        quoteReplies.assign(commands.size(), "");
        try {
            Perform();
        } catch (...) {
            curl_slist_free_all(list);
            throw;
        }
        // libcurl does not copy the list, so it has to live until Perform is done and is freed on
        // both paths.
        curl_slist_free_all(list);
        return quoteReplies;
    }

    // Because of the "*" prefix a refusal does not surface as a libcurl error, so the code is
    // checked here. A missing reply counts as 0 and fails.
    std::string Command(const std::string& command, int okFrom, int okTo) {
        const std::string reply = Commands({command}).front();
        const int code = ReplyCode(reply);
        if (code < okFrom || code > okTo) throw EFtpError(reply.empty() ? command + ": no reply" : reply, code);
        return reply;
    }

    std::string PathUrl(const std::string& absolute, bool folder) const {
        std::string url = rootUrl + "%2F";
        size_t start = 1;
        while (start <= absolute.size()) {
            size_t end = absolute.find('/', start);
            if (end == std::string::npos) end = absolute.size();
            const std::string segment = absolute.substr(start, end - start);
            if (!segment.empty()) {
                url += EncodeSegment(curl, segment);
                if (end < absolute.size() || folder) url += '/';
            }
            start = end + 1;
        }
        if (folder && url.back() != '/') url += '/';
        return url;
    }

    // A listing comes from the server: past the client's cap the transfer ends (returning less than given).
    struct TextSink {
        std::string text;
        int64_t max;
        bool over = false;
    };
    static size_t CollectText(char* data, size_t size, size_t count, void* user) {
        auto* sink = static_cast<TextSink*>(user);
        const size_t n = size * count;
        // Tested before appending, so text stays within max. Returning 0 makes libcurl report a
        // write error, and over tells that apart from a real one.
        if (static_cast<int64_t>(sink->text.size() + n) > sink->max) {
            sink->over = true;
            return 0;
        }
        sink->text.append(data, n);
        return n;
    }
    // Returns quietly when the cap was not hit, leaving the caller to deal with the original
    // error.
    void FailOverListing(const TextSink& sink) const {
        if (sink.over) throw EFtpError("The folder listing is larger than " + std::to_string(sink.max) + " bytes.", 0);
    }
};

TFtpClient::TFtpClient() : impl_(std::make_unique<Impl>()) {
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    impl_->owner = this;
}

TFtpClient::~TFtpClient() {
    if (impl_->curl) curl_easy_cleanup(impl_->curl);
}

// Checks all arguments before the old handle is dropped, so a bad one leaves an existing
// connection alone. It then builds the root URL, logs in with a request that transfers nothing,
// and takes the server's entry folder as the current one.
void TFtpClient::Connect(const TFtpConnectOptions& options) {
    for (const std::string* s : {&options.Host, &options.User, &options.ProxyHost, &options.ProxyUser})
        CheckFtpArgument(*s);
    CheckFtpArgument(options.Password, true);
    CheckFtpArgument(options.ProxyPassword, true);
    if (options.Port < 1 || options.Port > 65535) throw EFtpError("Invalid port: " + std::to_string(options.Port), 0);
    if (impl_->curl) curl_easy_cleanup(impl_->curl);
    impl_->curl = curl_easy_init();
    if (!impl_->curl) throw EFtpError("The FTP library could not start.", 0);
    impl_->options = options;
    abortRequested_ = false;

    // The URL API refuses a host that is no host name (blanks, "@", "/", ...): nothing in it can reach the
    // path or the credentials.
    CURLU* url = curl_url();
    std::string root;
    const bool ok = curl_url_set(url, CURLUPART_SCHEME, "ftp", 0) == CURLUE_OK &&
                    curl_url_set(url, CURLUPART_HOST, options.Host.c_str(), 0) == CURLUE_OK &&
                    curl_url_set(url, CURLUPART_PORT, std::to_string(options.Port).c_str(), 0) == CURLUE_OK &&
                    curl_url_set(url, CURLUPART_PATH, "/", 0) == CURLUE_OK;
    char* text = nullptr;
    // The root stays empty when any part was refused, which the test below reports as an invalid
    // host.
    if (ok && curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK) root = text;
    curl_free(text);
    curl_url_cleanup(url);
    if (root.empty() || options.Host.empty()) throw EFtpError("Invalid host name: " + options.Host, 0);
    impl_->rootUrl = root;

    if (OnStatus) OnStatus("Connecting to " + options.Host + ".");
    impl_->Prepare(root);
    curl_easy_setopt(impl_->curl, CURLOPT_NOBODY, 1L);
    impl_->Perform();
    char* entry = nullptr;
    curl_easy_getinfo(impl_->curl, CURLINFO_FTP_ENTRY_PATH, &entry);
    // The entry path belongs to the handle, so it is copied; Resolve brings it into the absolute
    // form the other methods expect, with "/" standing in if the server named none.
    impl_->current = Resolve(entry && *entry ? std::string(entry) : std::string("/"));
    connected_ = true;
    if (OnStatus) OnStatus("Connected.");
}

// Does nothing without a handle. The exchange yields the former state, so "Disconnected." is
// reported just for a client that was connected.
void TFtpClient::Quit() {
    if (!impl_->curl) return;
    curl_easy_cleanup(impl_->curl);  // sends QUIT on a live connection
    impl_->curl = nullptr;
    const bool was = connected_.exchange(false);
    if (was && OnStatus) OnStatus("Disconnected.");
}

std::string TFtpClient::CurrentFolder() const {
    return impl_->current;
}

// Works on text alone, without asking the server. From "/pub", the path "../in/./a" is joined to
// "/pub/../in/./a" and gives "/in/a". A ".." at the root is ignored, empty parts vanish, and an
// empty path means the current folder.
std::string TFtpClient::Resolve(const std::string& path) const {
    std::string joined = !path.empty() && path[0] == '/' ? path : impl_->current + "/" + path;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        const std::string part = joined.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

void TFtpClient::ChangeDir(const std::string& path) {
    const std::string target = Resolve(path);
    impl_->Command("CWD " + target, 200, 299);
    // Reached only after a 2xx reply; a refused change throws and keeps the old folder.
    impl_->current = target;
}

std::string TFtpClient::PrintWorkingDir() {
    // The server's folder may be the login folder again after libcurl reconnected: change there first.
    const std::vector<std::string> replies = impl_->Commands({"CWD " + impl_->current, "PWD"});
    const int code = ReplyCode(replies[1]);
    // 257 is the reply that carries a path name.
    if (code != 257) throw EFtpError(replies[1].empty() ? "PWD: no reply" : replies[1], code);
    std::optional<std::string> folder = ParseWorkingFolderReply(replies[1]);
    if (!folder) throw EFtpError(replies[1], code);
    return *folder;
}

void TFtpClient::MakeDir(const std::string& path) {
    // The absolute path keeps the command right even if a reconnect has put the server back in its
    // login folder.
    impl_->Command("MKD " + Resolve(path), 200, 299);
}

void TFtpClient::Delete(const std::string& path) {
    impl_->Command("DELE " + Resolve(path), 200, 299);
}

std::vector<std::string> TFtpClient::NameList(const std::string& folder) {
    impl_->Prepare(impl_->PathUrl(Resolve(folder), true));
    Impl::TextSink sink{{}, MaxListingSize};
    // Asks for bare names (NLST) instead of the full listing.
    curl_easy_setopt(impl_->curl, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(impl_->curl, CURLOPT_WRITEFUNCTION, &Impl::CollectText);
    curl_easy_setopt(impl_->curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(impl_->curl, CURLOPT_TRANSFERTEXT, 1L);
    try {
        impl_->Perform();
    } catch (const EFtpError& e) {
        // The cap comes first: stopping the transfer can also bring a reply of 400 or more, which
        // would pass an oversized listing off as an empty one.
        impl_->FailOverListing(sink);
        if (e.ReplyCode() >= 400) return {};  // a refused listing is an empty one
        throw;
    }
    return ParseNameList(sink.text);
}

// Fetches the detailed listing; unlike NameList, it passes a refusal on as an exception.
std::vector<TFtpListEntry> TFtpClient::List(const std::string& folder) {
    impl_->Prepare(impl_->PathUrl(Resolve(folder), true));
    Impl::TextSink sink{{}, MaxListingSize};
    curl_easy_setopt(impl_->curl, CURLOPT_WRITEFUNCTION, &Impl::CollectText);
    curl_easy_setopt(impl_->curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(impl_->curl, CURLOPT_TRANSFERTEXT, 1L);
    try {
        impl_->Perform();
    } catch (const EFtpError&) {
        impl_->FailOverListing(sink);
        throw;
    }
    return ParseListing(sink.text);
}

void TFtpClient::Store(const std::string& localFile, const std::string& remotePath) {
    CheckFtpArgument(remotePath);
    FILE* file = std::fopen(localFile.c_str(), "rb");
    if (!file) throw EFtpError("Cannot open file " + localFile + ".", 0);
    std::error_code ec;
    const auto size = std::filesystem::file_size(localFile, ec);
    impl_->Prepare(impl_->PathUrl(Resolve(remotePath), false));
    curl_easy_setopt(impl_->curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(impl_->curl, CURLOPT_READDATA, file);
    // An unreadable size is no failure: the upload then runs without an announced length.
    if (!ec) curl_easy_setopt(impl_->curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(impl_->curl, CURLOPT_TRANSFERTEXT, binary_ ? 0L : 1L);
    // Set after Prepare, which clears transfer; from here Progress reports the bytes sent.
    impl_->transfer = true;
    impl_->upload = true;
    if (OnWorkBegin) OnWorkBegin(true);
    try {
        impl_->Perform();
    } catch (...) {
        std::fclose(file);
        // An abort may have been requested while the call was failing for another reason; cleared
        // so that it does not hit the next transfer.
        abortRequested_ = false;
        if (OnWorkEnd) OnWorkEnd();
        throw;
    }
    std::fclose(file);
    if (OnWorkEnd) OnWorkEnd();
}

namespace {
struct CappedSink {
    std::vector<uint8_t> bytes;
    int64_t max;
    bool over = false;
};
size_t CollectCapped(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<CappedSink*>(user);
    const size_t n = size * count;
    // With a cap of 10, 8 bytes held and 4 arriving, 12 exceeds it and the whole chunk is refused,
    // so memory stays bounded.
    if (static_cast<int64_t>(sink->bytes.size() + n) > sink->max) {
        sink->over = true;
        return 0;  // ends the transfer
    }
    sink->bytes.insert(sink->bytes.end(), data, data + n);
    return n;
}
}  // namespace

// Collects the file in memory. OnWorkEnd follows OnWorkBegin on success and on failure, so a
// progress display can rely on the pair.
std::vector<uint8_t> TFtpClient::Retrieve(const std::string& remotePath, int64_t maxSize) {
    CheckFtpArgument(remotePath);
    impl_->Prepare(impl_->PathUrl(Resolve(remotePath), false));
    CappedSink sink{{}, maxSize};
    curl_easy_setopt(impl_->curl, CURLOPT_WRITEFUNCTION, &CollectCapped);
    curl_easy_setopt(impl_->curl, CURLOPT_WRITEDATA, &sink);
    // Refuses a file up front when the server states its size; the sink covers servers that state
    // none or a wrong one.
    curl_easy_setopt(impl_->curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxSize));
    curl_easy_setopt(impl_->curl, CURLOPT_TRANSFERTEXT, binary_ ? 0L : 1L);
    impl_->transfer = true;
    impl_->upload = false;
    if (OnWorkBegin) OnWorkBegin(false);
    try {
        impl_->Perform();
    } catch (...) {
        abortRequested_ = false;
        if (OnWorkEnd) OnWorkEnd();
        // The sink's stop shows up as a general write error, so it is replaced with a message
        // naming the limit.
        if (sink.over) throw EFtpError("The remote file is larger than " + std::to_string(maxSize) + " bytes.", 0);
        throw;
    }
    if (OnWorkEnd) OnWorkEnd();
    // A member of a local is not moved implicitly on return; without the move the whole file would
    // be copied.
    return std::move(sink.bytes);
}

std::string TFtpClient::LastReply() const {
    // The copy is made under the lock, so a callback cannot change the string meanwhile.
    std::lock_guard<std::mutex> guard(impl_->replyLock);
    return impl_->lastReply;
}

}  // namespace vx
