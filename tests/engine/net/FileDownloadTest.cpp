/*
 * Downloads bodies to a file, from a local recording server or a scripted transport, and checks
 * both the reported result and what is left on disk. A request goes out through Http, the world is
 * stepped until the callback delivers a result, and then the target file is inspected. A failed or
 * cancelled download must leave no part of the body, while a file that was there before survives a
 * failure that comes before any data. The target path is the same throughout a test, so the order
 * of downloads matters.
 */
#include "engine/net/FileDownload.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/net/HttpTransport.h"
#include "servers/backend/RecordingServer.h"
#include "tests/support/WorldFixture.h"

using namespace engine;
using namespace engine::net;
using vh::servers::RecordingServer;
using vh::servers::Reply;
using vh::test::StepFor;
using vh::test::StepUntil;

namespace {

// Steps through the alphabet by 7, giving "ahovc..." with a period of 26. Since 4096 is not a
// multiple of 26, the second block starts with "u" instead of "a", so swapped or repeated blocks
// are noticed.
std::string Body(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7) % 26);
    return s;
}

class FileDownloadTest : public vh::test::WorldTest {
protected:
    // Most tests do not create the "incoming" folder, so a successful download has to make it.
    std::filesystem::path Target() { return data_->path() / "incoming" / "file.bin"; }

    // Runs one download to its end and returns the result, or nullopt if no answer came before
    // StepUntil gave up; callers assert on that before reading it. A cap of 0 sets no limit.
    std::optional<FileDownloadResult> Download(Http& http, std::string url, double timeout = 5,
                                               size_t cap = 0, Object* owner = nullptr) {
        std::optional<FileDownloadResult> got;
        FileDownloadRequest request;
        request.url = std::move(url);
        request.path = Target();
        request.timeoutSeconds = timeout;
        request.maxBytes = cap;
        DownloadToFile(
            http, request, [&](const FileDownloadResult& r) { got = r; }, owner);
        StepUntil(world(), [&] { return got.has_value(); });
        return got;
    }
};

// Has no behaviour of its own; it gives a download an owner that can be destroyed.
class Owner : public Component {};

TEST_F(FileDownloadTest, TheBodyGoesIntoTheFileInBlocksAndTheReplyIsReported) {
    const std::string body = Body(10000);
    RecordingServer server([&](auto&) {
        Reply r = Reply::Text(body);
        // The delay leaves time to look at the target after the request has arrived but before the
        // reply starts.
        r.delaySeconds = 0.3;
        return r;
    });
    Http http(world());
    std::optional<FileDownloadResult> got;
    FileDownloadRequest request;
    request.url = server.url("/a");
    request.path = Target();
    DownloadToFile(http, request, [&](const FileDownloadResult& r) { got = r; });
    ASSERT_TRUE(server.WaitForRequests(1, 5));
    Step();
    EXPECT_FALSE(Files::Exists(Target())) << "no file before the first data";
    ASSERT_TRUE(StepUntil(world(), [&] { return got.has_value(); }));

    EXPECT_TRUE(got->ok()) << got->error;
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->declaredLength, 10000u);
    EXPECT_EQ(got->bytesWritten, 10000u);
    EXPECT_EQ(got->blocksWritten, 3) << "4,096 + 4,096 + 1,808";
    EXPECT_EQ(Files::ReadText(Target()), body);
}

TEST_F(FileDownloadTest, FailuresLeaveNothingOfTheBody) {
    const std::string body = Body(10000);
    // "/big" matches no special case and gets the full body at once; only the caller's cap makes
    // it fail.
    RecordingServer server([&](vh::servers::RecordedRequest& q) {
        if (q.path() == "/missing") return Reply::Status(404, "no such file");
        if (q.path() == "/cut") {
            Reply r = Reply::Text(body);
            r.drop = true;
            return r;
        }
        Reply r = Reply::Text(body);
        if (q.path() == "/slow") r.delaySeconds = 3;
        return r;
    });
    Http http(world());

    auto missing = Download(http, server.url("/missing"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->errorBody, "no such file");
    EXPECT_FALSE(missing->ok());

    auto cut = Download(http, server.url("/cut"));
    ASSERT_TRUE(cut);
    EXPECT_FALSE(cut->ok());

    // The client allows 0.3 seconds and the server waits 3, so the timeout always comes first.
    auto slow = Download(http, server.url("/slow"), 0.3);
    ASSERT_TRUE(slow);
    EXPECT_TRUE(slow->timedOut);

    // The cap of 5000 is half the body's size.
    auto big = Download(http, server.url("/big"), 5, 5000);
    ASSERT_TRUE(big);
    EXPECT_FALSE(big->ok());
    EXPECT_NE(big->error.find("larger"), std::string::npos) << big->error;

    // The count is 0 for each failure, including the connection dropped during the reply.
    for (auto* r : {&*missing, &*cut, &*slow, &*big}) EXPECT_EQ(r->bytesWritten, 0u);
    EXPECT_FALSE(Files::Exists(Target()));
}

TEST_F(FileDownloadTest, AFileAlreadyThereStaysWhenTheReplyFailsBeforeAnyData) {
    RecordingServer server([](auto&) { return Reply::Status(500, "down"); });
    Http http(world());
    // The folder must exist before the old file can be put there.
    ASSERT_TRUE(Files::CreateDirectory(Target().parent_path()));
    ASSERT_TRUE(Files::WriteAtomic(Target(), std::string("old")));
    auto got = Download(http, server.url("/x"));
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ok());
    EXPECT_EQ(Files::ReadText(Target()), "old");
}

TEST_F(FileDownloadTest, ACancelledDownloadReportsNothingAndRemovesItsPart) {
    RecordingServer server([](auto&) {
        Reply r = Reply::Text(Body(10000));
        r.delaySeconds = 1;
        return r;
    });
    Http http(world());
    auto* owner = GameObject::Create("Owner")->AddComponent<Owner>();
    bool called = false;
    FileDownloadRequest request;
    request.url = server.url("/a");
    request.path = Target();
    DownloadToFile(
        http, request, [&](const FileDownloadResult&) { called = true; }, owner);
    // The request must have reached the server first, so that a running download is cancelled and
    // not one that never started.
    ASSERT_TRUE(server.WaitForRequests(1, 5));
    Destroy(owner->gameObject());
    // Steps past the server's 1-second delay, so a late callback or a late file would still be
    // caught.
    StepFor(world(), 1.5);
    EXPECT_FALSE(called);
    EXPECT_FALSE(Files::Exists(Target()));
}

TEST_F(FileDownloadTest, TheRecordingTransportStreamsScriptedBodies) {
    auto transport = std::make_shared<RecordingHttpTransport>();
    Http http(world(), transport);
    const std::string body = Body(9000);

    transport->Reply("http://promo.test/whole", 200, body);
    HttpResponse shortOfDeclared;
    shortOfDeclared.status = 200;
    shortOfDeclared.body = body;
    // Declares more than the 9000 bytes delivered, with no transport error, so only comparing the
    // lengths can reveal the shortfall.
    shortOfDeclared.headers = {{"Content-Length", "20000"}};
    transport->Reply("http://promo.test/short", shortOfDeclared);
    HttpResponse cutOff = shortOfDeclared;
    cutOff.error = "transfer closed with outstanding read data remaining";
    transport->Reply("http://promo.test/cut", cutOff);
    transport->Reply("http://promo.test/empty", 200, "");

    auto whole = Download(http, "http://promo.test/whole");
    ASSERT_TRUE(whole && whole->ok()) << (whole ? whole->error : "no answer");
    // 4096 + 4096 + 808 bytes.
    EXPECT_EQ(whole->blocksWritten, 3);
    EXPECT_EQ(Files::ReadText(Target()), body);
    // Cleared so that the later checks for a missing file speak only of the downloads that follow.
    ASSERT_TRUE(Files::Delete(Target()));

    auto shortOne = Download(http, "http://promo.test/short");
    ASSERT_TRUE(shortOne);
    EXPECT_EQ(shortOne->declaredLength, 20000u);
    EXPECT_NE(shortOne->error.find("9000 of the 20000"), std::string::npos) << shortOne->error;
    auto cut = Download(http, "http://promo.test/cut");
    ASSERT_TRUE(cut);
    EXPECT_FALSE(cut->ok());
    EXPECT_FALSE(Files::Exists(Target()));

    auto empty = Download(http, "http://promo.test/empty");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->ok());
    // Success does not imply a file: after an empty body ok() is true and fileExists() is false.
    EXPECT_FALSE(empty->fileExists());
    EXPECT_FALSE(Files::Exists(Target())) << "an empty body creates no file";
}

}  // namespace
