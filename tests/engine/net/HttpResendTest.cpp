// How often a request reaches a server that drops connections: once, whatever the connection
// pool holds.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/Http.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/Loopback.h"
#include "tests/support/WorldFixture.h"

using namespace engine;
using namespace engine::net;

namespace {

// HTTP/1.1 with keep-alive on 127.0.0.1. "/ok..." is answered and the connection kept;
// "/drop..." is read whole and the connection closed without a reply; "/last..." is answered
// and then the connection closed without saying so, leaving the client a dead pooled one.
// Every request that arrives is counted by its path.
class KeepAliveServer {
public:
    // The socket is listening and port_ is set before the thread starts, so url() works as soon as
    // the object exists.
    KeepAliveServer() {
        listen_ = vh::test::ListenOnLoopback(16, port_);
        thread_ = std::thread([this] { Run(); });
    }
    // The thread is joined before clients_ is touched, because until then the list belongs to it.
    // The 20 ms poll timeout lets an idle thread notice stop_ soon.
    ~KeepAliveServer() {
        stop_ = true;
        thread_.join();
        for (auto& c : clients_) ::close(c.fd);
        ::close(listen_);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // A path that never arrived counts as 0. The lock is needed because the server thread writes
    // the map while the test reads it.
    int count(const std::string& path) const {
        std::lock_guard lock(mutex_);
        auto it = counts_.find(path);
        return it == counts_.end() ? 0 : it->second;
    }
    int connections() const { return accepted_.load(); }
    int open() const { return openNow_.load(); }

private:
    struct Client {
        int fd;
        // Bytes received but not yet served; a request may arrive in several pieces.
        std::string in;
    };

    void Run() {
        while (!stop_) {
            // Rebuilt each round: slot 0 is the listener and slot i belongs to clients_[i - 1].
            std::vector<pollfd> fds{{listen_, POLLIN, 0}};
            for (auto& c : clients_) fds.push_back({c.fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                int c = ::accept(listen_, nullptr, nullptr);
                if (c >= 0) {
                    // Appending keeps the existing slots matched to their clients; the new one is
                    // first polled in the next round.
                    clients_.push_back({c, {}});
                    ++accepted_;
                }
            }
            // Closing waits until the loop is over, since erasing a client inside it would shift
            // the indexes that fds relies on.
            std::vector<int> closed;
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                Client& c = clients_[i - 1];
                char buf[4096];
                ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
                // Zero means the client closed its end, and a negative value is an error; both end
                // the connection.
                if (n <= 0) {
                    closed.push_back(c.fd);
                    continue;
                }
                c.in.append(buf, static_cast<size_t>(n));
                if (!Serve(c)) closed.push_back(c.fd);
            }
            for (int fd : closed) {
                ::close(fd);
                std::erase_if(clients_, [fd](const Client& c) { return c.fd == fd; });
            }
            openNow_ = static_cast<int>(clients_.size());
        }
    }

    // Answers every whole request in c.in; false when the connection is to be closed.
    bool Serve(Client& c) {
        for (;;) {
            size_t end = c.in.find("\r\n\r\n");
            // The headers are not complete yet, so the connection stays open and waits for more
            // bytes.
            if (end == std::string::npos) return true;
            size_t length = 0;
            // The field counts only if it stands before the blank line, so the same words in a
            // body are ignored. The 16 skips "Content-Length: " itself, and without the field the
            // body length is 0.
            if (size_t at = c.in.find("Content-Length: "); at != std::string::npos && at < end)
                length = std::strtoul(c.in.c_str() + at + 16, nullptr, 10);
            if (c.in.size() < end + 4 + length) return true;
            const size_t sp1 = c.in.find(' ');
            // Takes what lies between the first two spaces: in "GET /ok-0 HTTP/1.1" they are at 3
            // and 9, giving the five characters "/ok-0".
            const std::string path = c.in.substr(sp1 + 1, c.in.find(' ', sp1 + 1) - sp1 - 1);
            c.in.erase(0, end + 4 + length);
            {
                // Counted before the reply or the close, so a client that has seen the outcome
                // also finds the count up to date.
                std::lock_guard lock(mutex_);
                ++counts_[path];
            }
            if (path.starts_with("/drop")) return false;
            // The array includes a closing zero byte, which the send leaves out by using sizeof
            // reply - 1.
            const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
            ::send(c.fd, reply, sizeof reply - 1, MSG_NOSIGNAL);
            if (path.starts_with("/last")) return false;
        }
    }

    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    // Atomic because the server thread writes them while the test thread reads them.
    std::atomic<int> accepted_{0}, openNow_{0};
    std::vector<Client> clients_;  // server thread
    mutable std::mutex mutex_;
    std::map<std::string, int> counts_;
    std::thread thread_;
};

class HttpResendTest : public vh::test::WorldTest {
protected:
    // Steps the world until the reply arrives; the result is empty if none comes within the limit
    // of 10.
    std::optional<HttpResponse> Fetch(Http& http, HttpRequest request) {
        std::optional<HttpResponse> got;
        http.Send(std::move(request), [&](const HttpResponse& r) { got = r; });
        vh::test::StepUntil(
            world(), [&] { return got.has_value(); }, 10);
        return got;
    }
    // Several connections in the pool at once: requests in flight together.
    void FillThePool(Http& http, KeepAliveServer& server, int n) {
        int answered = 0;
        for (int i = 0; i < n; ++i)
            http.Send(HttpRequest::Get(server.url("/ok-" + std::to_string(i))),
                      [&](const HttpResponse&) { ++answered; });
        vh::test::StepUntil(
            world(), [&] { return answered == n; }, 10);
    }
};

TEST_F(HttpResendTest, ARequestTheServerDropsReachesItOnce) {
    KeepAliveServer server;
    Http http(world());
    FillThePool(http, server, 4);
    // Only one open connection is required, as how many the client keeps is its own choice.
    ASSERT_GE(server.open(), 1) << "connections are kept for reuse";

    struct Case {
        const char* path;
        HttpRequest request;
    };
    // Covers a GET, a form and a multipart body, since a client may treat these differently when
    // deciding whether to send again.
    const std::vector<Case> cases = {
        {"/drop-get", HttpRequest::Get(server.url("/drop-get"))},
        {"/drop-form", HttpRequest::PostForm(server.url("/drop-form"), {{"a", "1"}})},
        {"/drop-parts", HttpRequest::PostMultipart(server.url("/drop-parts"),
                                                   {MultipartPart::File("f", "1.sav", "bytes")})},
    };
    for (const Case& c : cases) {
        auto r = Fetch(http, c.request);
        ASSERT_TRUE(r) << c.path;
        EXPECT_TRUE(r->transportFailed()) << c.path;
        // The pool may hold several live connections, and a retry on another of them would raise
        // this count to 2.
        EXPECT_EQ(server.count(c.path), 1) << c.path << " was sent more than once";
    }
}

TEST_F(HttpResendTest, AConnectionFoundDeadBeforeSendingIsReplacedAndTheRequestGoesOnce) {
    KeepAliveServer server;
    Http http(world());
    for (const char* path : {"/last-get", "/last-post"}) {
        // Leaves a pooled connection that the server has already closed.
        auto first = Fetch(http, HttpRequest::Get(server.url("/last")));
        ASSERT_TRUE(first);
        ASSERT_EQ(first->status, 200);
        // Waits until the server has really closed the connection, so the next request finds a
        // dead one in the pool.
        vh::test::StepUntil(
            world(), [&] { return server.open() == 0; }, 5);

        const std::string p = path;
        // The path becomes "/ok/last-get" or "/ok/last-post". It starts with "/ok", so the server
        // keeps the connection open, and it differs in each round, so the expected count stays 1.
        auto request = p.ends_with("post") ? HttpRequest::PostForm(server.url("/ok" + p), {})
                                           : HttpRequest::Get(server.url("/ok" + p));
        auto r = Fetch(http, request);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 200) << path << ": " << r->errorText();
        EXPECT_EQ(server.count("/ok" + p), 1) << path;
    }
}

}  // namespace
