/*
 * Streams the body of a GET into a file through a sink that the transport fills while the request
 * is under way. The request and its completion callback share one FileSink: Write collects bytes
 * into fixed blocks on the transport's thread, then the callback judges the reply and calls Finish
 * on the polling thread. A mutex guards the sink's state between the two. Finish must come before
 * the caller's callback, because it closes the file and decides whether it stays.
 */
#include "engine/net/FileDownload.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>

#include "common/Strings.h"
#include "engine/net/BodySink.h"

namespace engine::net {

namespace {

namespace fs = std::filesystem;

// Writes the body on the transport's thread; finished on the polling thread. Whatever it wrote
// is removed unless the download is finished as kept.
class FileSink : public BodySink {
public:
    explicit FileSink(fs::path path) : path_(std::move(path)) {}

    // After a kept Finish there is no open file and created_ is false, so this does nothing.
    // Without a Finish, as on cancellation, it closes and removes the partial file.
    ~FileSink() override {
        std::lock_guard lock(mutex_);
        Discard();
    }

    // Buffers the data and flushes each time a block fills. A full buffer is written at once, so a
    // call that gets past the checks starts with room for at least one byte. For 10000 bytes, two
    // blocks of 4096 go out here and 1808 bytes wait for Finish, giving blocks_ = 3.
    bool Write(const uint8_t* data, size_t size) override {
        std::lock_guard lock(mutex_);
        // The first error is final: without this check, later data would follow a gap in the file.
        if (finished_ || !error_.empty()) return false;
        if (!file_ && !Open()) return false;
        while (size > 0) {
            size_t n = std::min(size, buffer_.size() - filled_);
            std::memcpy(buffer_.data() + filled_, data, n);
            filled_ += n;
            data += n;
            size -= n;
            if (filled_ == buffer_.size() && !Flush()) return false;
        }
        return true;
    }

    // Writes the last block and closes the file when `keep`, otherwise removes it. Leaves the
    // counts and any write failure in `result`.
    void Finish(bool keep, FileDownloadResult& result) {
        std::lock_guard lock(mutex_);
        finished_ = true;
        if (keep && file_) {
            if (!Flush() || std::fflush(file_) != 0) SetError("cannot write ");
            if (std::fclose(file_) != 0 && error_.empty()) SetError("cannot close ");
            file_ = nullptr;
        }
        result.bytesWritten = written_;
        result.blocksWritten = blocks_;
        // An error already in the result, such as an HTTP status, takes precedence over the sink's
        // own.
        if (!error_.empty() && result.error.empty()) result.error = error_;
        if (!keep || !result.error.empty()) {
            Discard();
            // The file is gone, so no bytes count as written; blocksWritten still tells how many
            // blocks had gone out.
            result.bytesWritten = 0;
        } else {
            created_ = false;  // the file is the caller's now
        }
    }

    uint64_t bytesReceived() const {
        std::lock_guard lock(mutex_);
        // Includes the bytes still in the buffer, so that the length can be checked before the
        // last block is written.
        return written_ + filled_;
    }

private:
    bool Open() {
        std::error_code ec;
        // The error code is not looked at, since a folder that could not be made shows up as a
        // failed fopen.
        fs::create_directories(path_.parent_path(), ec);
        file_ = std::fopen(path_.c_str(), "wb");
        if (!file_) {
            SetError("cannot create ");
            return false;
        }
        created_ = true;
        return true;
    }

    bool Flush() {
        if (filled_ == 0) return true;
        if (std::fwrite(buffer_.data(), 1, filled_, file_) != filled_) {
            SetError("cannot write ");
            return false;
        }
        written_ += filled_;
        ++blocks_;
        filled_ = 0;
        return true;
    }

    void SetError(const char* what) {
        error_ = std::string(what) + path_.string() + ": " + std::strerror(errno);
    }

    // Removes the path only if this sink opened it, so a file that was there before survives a
    // download that failed before any data came.
    void Discard() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
        if (created_) {
            std::error_code ec;
            fs::remove(path_, ec);
            created_ = false;
        }
    }

    const fs::path path_;
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    bool created_ = false;
    bool finished_ = false;
    std::array<uint8_t, kFileBlockBytes> buffer_{};
    size_t filled_ = 0;
    uint64_t written_ = 0;
    int blocks_ = 0;
    std::string error_;
};

// Accepts plain decimal digits with nothing after them. An empty, signed, overflowing or mixed
// value such as "12, 12" gives nullopt, and the length check is then skipped.
std::optional<uint64_t> ContentLength(const HttpResponse& r) {
    auto v = r.header("Content-Length");
    if (!v) return std::nullopt;
    std::string_view text = common::Trim(*v);
    uint64_t n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return n;
}

}  // namespace

RequestId DownloadToFile(Http& http, FileDownloadRequest request, FileDownloadCallback done,
                         Object* owner) {
    auto sink = std::make_shared<FileSink>(request.path);
    HttpRequest get = HttpRequest::Get(std::move(request.url));
    get.headers = std::move(request.headers);
    get.timeoutSeconds = request.timeoutSeconds;
    get.maxResponseBytes = request.maxBytes;
    get.bodySink = sink;
    // The callback keeps the sink until the answer; a cancelled request drops both, and the
    // sink's destructor removes the partial file.
    auto finish = [sink, done = std::move(done)](const HttpResponse& r) {
        FileDownloadResult result;
        result.status = r.status;
        result.reason = r.reason;
        result.declaredLength = ContentLength(r);
        result.timedOut = r.timedOut;
        // Checked from the most basic failure on: no reply, then a status outside 2xx, then a
        // length mismatch. With 10000 bytes declared and 9000 received, the last one fails the
        // download.
        if (r.transportFailed()) {
            result.error = r.error;
        } else if (r.status < 200 || r.status >= 300) {
            result.error =
                "HTTP " + std::to_string(r.status) + (r.reason.empty() ? "" : " " + r.reason);
            result.errorBody = r.body;
        } else if (result.declaredLength && *result.declaredLength != sink->bytesReceived()) {
            result.error = "the body has " + std::to_string(sink->bytesReceived()) + " of the " +
                           std::to_string(*result.declaredLength) + " bytes it declared";
        }
        // Finish may still add a write error of its own, so the caller's callback gets the result
        // only afterwards.
        sink->Finish(result.error.empty(), result);
        if (done) done(result);
    };
    return http.Send(std::move(get), std::move(finish), owner);
}

}  // namespace engine::net
