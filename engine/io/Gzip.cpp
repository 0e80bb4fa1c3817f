/*
 * Turns data into single gzip streams and back, in memory or file to file, with zlib doing the
 * coding. Inflater and Deflater own a zlib stream, InputFile a source handle and AtomicOutput the
 * temporary output, so an early return releases whatever was acquired. The file calls loop over
 * fixed blocks, feeding input and draining output, and commit only when the stream is complete.
 * Both inflating calls stop as soon as the content passes the caller's limit.
 */
#include "engine/io/Gzip.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <system_error>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {

// 15 is the largest window, 32 KiB. Adding 16 makes zlib write and demand the gzip header and
// trailer.
constexpr int kGzipWindowBits = 15 + 16;  // zlib's gzip wrapper
// zlib counts its input and output room in uInt, so a longer buffer has to be passed in pieces.
constexpr uInt kMaxChunk = std::numeric_limits<uInt>::max();

// Returns false so that a bool function can return it directly; callers with an optional result
// discard it and return nullopt.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

bool HasGzipMagic(std::string_view bytes) {
    // The casts matter where char is signed: 0x8b would otherwise compare as -117.
    return bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0x1f &&
           static_cast<uint8_t>(bytes[1]) == 0x8b;
}

std::string ZlibText(const z_stream& zs, const char* fallback) {
    // zlib leaves msg null for some failures, so the fallback is needed.
    return zs.msg ? std::string(zs.msg) : std::string(fallback);
}

// Check ok before using zs; it also keeps the destructor from ending a stream that never started.
// Keep the object where it was built, as zlib's state points back at zs.
struct Inflater {
    z_stream zs{};
    bool ok = false;
    Inflater() { ok = inflateInit2(&zs, kGzipWindowBits) == Z_OK; }
    ~Inflater() {
        if (ok) inflateEnd(&zs);
    }
};

struct Deflater {
    z_stream zs{};
    bool ok = false;
    explicit Deflater(int level) {
        // Level -1 is zlib's default and 0 to 9 are explicit; a level outside these leaves ok
        // false.
        ok = deflateInit2(&zs, level, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() {
        if (ok) deflateEnd(&zs);
    }
};

// A temporary file beside the target that becomes the target on Commit and is removed
// otherwise.
class AtomicOutput {
public:
    // The temporary is in the target's own folder so that the rename stays within one file system.
    // Process id and counter keep the names of concurrent outputs apart.
    explicit AtomicOutput(const fs::path& target) : target_(target) {
        static std::atomic<uint64_t> counter{0};
        std::error_code ec;
        if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
        tmp_ = target;
        tmp_ += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        file_ = std::fopen(tmp_.c_str(), "wb");
    }
    // Cleans up after each early return in the callers, and after a rename that failed in Commit.
    ~AtomicOutput() {
        if (file_) std::fclose(file_);
        if (!committed_) {
            std::error_code ec;
            fs::remove(tmp_, ec);
        }
    }
    bool open() const { return file_ != nullptr; }
    bool Write(const void* data, size_t size) {
        // A short count is a failed write. Success may only mean that the bytes sit in the stdio
        // buffer; Commit finds later errors.
        return size == 0 || std::fwrite(data, 1, size, file_) == size;
    }
    bool Commit(std::string* error) {
        // The order is stdio buffer to kernel, kernel to disk, close, then rename. Renaming
        // earlier could leave the target's name on incomplete data after a crash.
        bool ok = std::fflush(file_) == 0 && ::fsync(fileno(file_)) == 0;
        // fclose stands before ok so that it runs even after a failed flush; clearing file_ then
        // stops the destructor from closing twice.
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
        if (!ok) return Fail(error, "cannot write " + tmp_.string());
        std::error_code ec;
        fs::rename(tmp_, target_, ec);
        if (ec) return Fail(error, "cannot replace " + target_.string() + ": " + ec.message());
        committed_ = true;
        return true;
    }

private:
    fs::path target_, tmp_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

struct InputFile {
    std::FILE* file;
    explicit InputFile(const fs::path& p) : file(std::fopen(p.c_str(), "rb")) {}
    ~InputFile() {
        if (file) std::fclose(file);
    }
};

}  // namespace

std::optional<std::string> Gzip::Inflate(std::string_view gz, size_t maxOutput,
                                         std::string* error) {
    if (!HasGzipMagic(gz)) return Fail(error, "not a gzip stream"), std::nullopt;
    // The input is handed to zlib in one piece, so its length must fit uInt.
    if (gz.size() > kMaxChunk) return Fail(error, "gzip stream too large"), std::nullopt;
    Inflater inf;
    if (!inf.ok) return Fail(error, "cannot start inflating"), std::nullopt;
    z_stream& zs = inf.zs;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
    zs.avail_in = static_cast<uInt>(gz.size());

    // One byte of room beyond the cap tells a stream that goes past it.
    const size_t cap = maxOutput == std::numeric_limits<size_t>::max() ? maxOutput : maxOutput + 1;
    std::string out;
    // Starts with room for four times the input, at least 1024 bytes and at most cap: 10 bytes of
    // gzip get 1024, or 101 when maxOutput is 100.
    out.resize(std::min(cap, std::max<size_t>(1024, gz.size() * 4)));
    size_t produced = 0;
    for (;;) {
        // Doubling finds new room because produced is at most maxOutput here, one less than cap.
        if (produced == out.size()) out.resize(std::min(cap, out.size() * 2));
        const size_t room = std::min<size_t>(out.size() - produced, kMaxChunk);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        zs.avail_out = static_cast<uInt>(room);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        produced += room - zs.avail_out;
        // Comes before the look at rc, so a stream that ends just past the limit is refused too.
        if (produced > maxOutput) {
            Fail(error, "gzip content exceeds " + std::to_string(maxOutput) + " bytes");
            return std::nullopt;
        }
        if (rc == Z_STREAM_END) break;
        if (rc == Z_OK) continue;
        if (rc == Z_BUF_ERROR && zs.avail_out == 0) continue;  // needs more room
        // There was room left and zlib still could not advance, so the input ran out before the
        // stream's end.
        if (rc == Z_BUF_ERROR) return Fail(error, "gzip stream cut short"), std::nullopt;
        Fail(error, "corrupt gzip stream: " + ZlibText(zs, "inflate failed"));
        return std::nullopt;
    }
    // This also refuses a second gzip stream joined to the first.
    if (zs.avail_in != 0) return Fail(error, "data after the gzip stream"), std::nullopt;
    out.resize(produced);
    return out;
}

// An empty result means failure: even empty data compresses to a header and a trailer.
std::string Gzip::Compress(std::string_view data, int level) {
    Deflater def(level);
    if (!def.ok) return {};
    z_stream& zs = def.zs;
    std::string out;
    out.resize(deflateBound(&zs, static_cast<uLong>(data.size())));
    // Set once, as deflate moves next_in forward itself; only avail_in is renewed for each piece.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    size_t inLeft = data.size();
    size_t produced = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        const uInt in = static_cast<uInt>(std::min<size_t>(inLeft, kMaxChunk));
        zs.avail_in = in;
        if (produced == out.size()) out.resize(out.size() * 2 + 64);
        const size_t room = std::min<size_t>(out.size() - produced, kMaxChunk);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        zs.avail_out = static_cast<uInt>(room);
        // Z_FINISH is used once the rest fits in this piece, at once for empty data. From then on
        // inLeft == in holds on each pass, as zlib requires.
        rc = deflate(&zs, inLeft == in ? Z_FINISH : Z_NO_FLUSH);
        inLeft -= in - zs.avail_in;
        produced += room - zs.avail_out;
        if (rc == Z_STREAM_ERROR) return {};
    }
    out.resize(produced);
    return out;
}

bool Gzip::CompressFile(const fs::path& from, const fs::path& to, std::string* error, int level) {
    // The source is opened first, so a missing one creates neither folder nor temporary.
    InputFile in(from);
    if (!in.file) return Fail(error, "cannot open " + from.string());
    AtomicOutput out(to);
    if (!out.open()) return Fail(error, "cannot create a file beside " + to.string());
    Deflater def(level);
    if (!def.ok) return Fail(error, "cannot start compressing");
    z_stream& zs = def.zs;
    std::vector<unsigned char> inBuf(kBlockSize), outBuf(kBlockSize);
    int flush = Z_NO_FLUSH;
    while (flush != Z_FINISH) {
        const size_t n = std::fread(inBuf.data(), 1, inBuf.size(), in.file);
        if (std::ferror(in.file)) return Fail(error, "cannot read " + from.string());
        // End of file shows only on a short read. A source of 8192 bytes takes two full reads and
        // a third of 0 bytes, which finishes the stream.
        flush = std::feof(in.file) ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = inBuf.data();
        zs.avail_in = static_cast<uInt>(n);
        // A completely filled output block may mean deflate holds more, so it is called again
        // until it leaves room.
        do {
            zs.next_out = outBuf.data();
            zs.avail_out = static_cast<uInt>(outBuf.size());
            // Z_BUF_ERROR passes: it only says there was nothing more to do after an exactly full
            // block.
            if (deflate(&zs, flush) == Z_STREAM_ERROR) return Fail(error, "compression failed");
            if (!out.Write(outBuf.data(), outBuf.size() - zs.avail_out))
                return Fail(error, "cannot write beside " + to.string());
        } while (zs.avail_out == 0);
    }
    return out.Commit(error);
}

bool Gzip::DecompressFile(const fs::path& from, const fs::path& to, uint64_t maxOutput,
                          std::string* error) {
    InputFile in(from);
    if (!in.file) return Fail(error, "cannot open " + from.string());
    AtomicOutput out(to);
    if (!out.open()) return Fail(error, "cannot create a file beside " + to.string());
    Inflater inf;
    if (!inf.ok) return Fail(error, "cannot start inflating");
    z_stream& zs = inf.zs;
    std::vector<unsigned char> inBuf(kBlockSize), outBuf(kBlockSize);
    uint64_t total = 0;
    bool first = true, ended = false;
    while (!ended) {
        const size_t n = std::fread(inBuf.data(), 1, inBuf.size(), in.file);
        if (std::ferror(in.file)) return Fail(error, "cannot read " + from.string());
        // Only the first block carries the header. An empty file fails here, before the cut-short
        // test.
        if (first && !HasGzipMagic({reinterpret_cast<const char*>(inBuf.data()), n}))
            return Fail(error, "not a gzip stream");
        first = false;
        if (n == 0) return Fail(error, "gzip stream cut short");
        zs.next_in = inBuf.data();
        zs.avail_in = static_cast<uInt>(n);
        do {
            zs.next_out = outBuf.data();
            zs.avail_out = static_cast<uInt>(outBuf.size());
            const int rc = inflate(&zs, Z_NO_FLUSH);
            // Z_BUF_ERROR is no damage here; it means that the next block of input is needed.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return Fail(error, "corrupt gzip stream: " + ZlibText(zs, "inflate failed"));
            const size_t produced = outBuf.size() - zs.avail_out;
            total += produced;
            // Tested before the write, so the block that passes the limit is never written.
            if (total > maxOutput)
                return Fail(error, "gzip content exceeds " + std::to_string(maxOutput) + " bytes");
            if (!out.Write(outBuf.data(), produced))
                return Fail(error, "cannot write beside " + to.string());
            if (rc == Z_STREAM_END) {
                ended = true;
                break;
            }
        } while (zs.avail_out == 0);
    }
    // Extra bytes may be left in the current block or still unread in the file, so both are
    // checked.
    if (zs.avail_in != 0 || std::fgetc(in.file) != EOF)
        return Fail(error, "data after the gzip stream");
    return out.Commit(error);
}

}  // namespace engine
