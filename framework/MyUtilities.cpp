/*
 * Stateless helpers for finding scene objects, hashing files, expanding text macros and converting
 * number lists, together with a list of worker threads. For a hash, Digest feeds the file to
 * OpenSSL and Hex prints the bytes. For a number list, Split cuts the text, ParseNumber reads each
 * piece and ParseList gives up on the whole list at the first bad one; the vector conversions
 * build on the float list. Look-ups, hashes and parsers report failure by a null pointer or an
 * empty optional. The thread list is shared state, and StartThread and JoinThreads reach it under
 * g_threadsMutex.
 */
#include "framework/MyUtilities.h"

#include <openssl/evp.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <limits>
#include <mutex>
#include <thread>

#include "common/Strings.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace MyClasses {

namespace {

// Reads the file in 32 KiB blocks, so memory use does not grow with its size. An empty file is no
// failure: no update is made and the digest of zero bytes comes back.
std::optional<std::vector<unsigned char>> Digest(const std::string& path, const EVP_MD* md) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) return std::nullopt;
    char buf[1 << 15];
    while (in) {
        in.read(buf, sizeof buf);
        // A short last read sets the fail bit, yet gcount still tells how many bytes arrived, so
        // they are hashed before the loop tests the stream again. A file of 40000 bytes gives
        // blocks of 32768 and 7232.
        if (in.gcount() > 0 &&
            EVP_DigestUpdate(ctx.get(), buf, static_cast<size_t>(in.gcount())) != 1)
            return std::nullopt;
    }
    // Reaching the end also fails the stream, so only bad() tells a read error apart. Without this
    // test a half-read file would yield a digest that looks valid.
    if (in.bad()) return std::nullopt;
    // Sized for the longest digest OpenSSL produces, then cut to the length it reports: 16 bytes
    // for MD5, 20 for SHA-1.
    std::vector<unsigned char> out(EVP_MAX_MD_SIZE);
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx.get(), out.data(), &len) != 1) return std::nullopt;
    out.resize(len);
    return out;
}

// High nibble first, two digits a byte: 0x0A 0xFF becomes "0AFF", or "0A-FF" when dashed.
std::string Hex(const std::vector<unsigned char>& bytes, bool dashed) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (dashed && i) out += '-';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Keeps empty pieces, so the result has at least one entry: "1,,2" gives "1", "" and "2", and
// empty text gives one empty piece. ParseList therefore rejects empty text and a trailing
// separator.
std::vector<std::string> Split(const std::string& text, char split) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t pos = text.find(split, start);
        out.push_back(
            text.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
        if (pos == std::string::npos) break;
        start = pos + 1;
    }
    return out;
}

// Surrounding blanks are allowed, but the rest must be one number to its last character: " 12 "
// parses and "12x" does not, because from_chars stops before the end.
template <class T>
std::optional<T> ParseNumber(const std::string& raw) {
    std::string s(common::Trim(raw));
    if (s.empty()) return std::nullopt;
    // from_chars takes a leading minus but not a plus.
    if (s[0] == '+') s.erase(0, 1);
    if constexpr (std::is_floating_point_v<T>) {
        T v{};
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
        return v;
    } else {
        // Integers are read in the widest signed type and narrowed only after the range check, so
        // "300" for uint8_t or "-1" for uint32_t is refused instead of wrapping. This holds for
        // types whose limits fit in long long.
        long long v = 0;
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
        if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
            v > static_cast<long long>(std::numeric_limits<T>::max()))
            return std::nullopt;
        return static_cast<T>(v);
    }
}

template <class T>
std::optional<std::vector<T>> ParseList(const std::string& text, char split) {
    std::vector<T> out;
    for (auto& piece : Split(text, split)) {
        auto v = ParseNumber<T>(piece);
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

// Must be held around each use of Threads(), since jobs may start further threads from their own
// thread.
std::mutex g_threadsMutex;
std::vector<std::thread>& Threads() {
    // Joined at exit so no thread outlives the program's statics.
    static struct Holder {
        std::vector<std::thread> threads;
        ~Holder() {
            for (auto& t : threads)
                if (t.joinable()) t.join();
        }
    } holder;
    return holder.threads;
}

}  // namespace

engine::GameObject* MyUtilities::FindRootObject(const std::string& name) {
    auto* w = engine::World::Current();
    if (!w || !w->activeScene()) return nullptr;
    for (auto* r : w->activeScene()->GetRootGameObjects())
        if (r->name() == name) return r;
    return nullptr;
}

// Looks at direct children only; FindObject is the one that goes deeper.
engine::GameObject* MyUtilities::FindChildObject(engine::GameObject* root,
                                                 const std::string& name) {
    if (!root) return nullptr;
    for (auto* c : root->children())
        if (c->alive() && c->name() == name) return c;
    return nullptr;
}

// Depth first: a child's whole subtree is searched before its next sibling, so a deep match under
// the first child wins over a direct match further on. The root itself is not tested, and a child
// that is not alive hides everything below it.
engine::GameObject* MyUtilities::FindObject(engine::GameObject* root, const std::string& name) {
    if (!root) return nullptr;
    for (auto* c : root->children()) {
        if (!c->alive()) continue;
        if (c->name() == name) return c;
        if (auto* f = FindObject(c, name)) return f;
    }
    return nullptr;
}

// Tests the child's own active flag, so children of an inactive root are still returned.
std::vector<engine::GameObject*> MyUtilities::FindActiveChildObjects(engine::GameObject* root) {
    std::vector<engine::GameObject*> out;
    if (!root) return out;
    for (auto* c : root->children())
        if (c->alive() && c->activeSelf()) out.push_back(c);
    return out;
}

std::optional<std::string> MyUtilities::HashMD5Hex(const std::string& path) {
    auto d = Digest(path, EVP_md5());
    return d ? std::optional(Hex(*d, false)) : std::nullopt;
}
std::optional<std::string> MyUtilities::HashMD5(const std::string& path) {
    auto d = Digest(path, EVP_md5());
    return d ? std::optional(Hex(*d, true)) : std::nullopt;
}
std::optional<std::string> MyUtilities::HashSHA1Hex(const std::string& path) {
    auto d = Digest(path, EVP_sha1());
    return d ? std::optional(Hex(*d, false)) : std::nullopt;
}
std::optional<std::string> MyUtilities::HashSHA1(const std::string& path) {
    auto d = Digest(path, EVP_sha1());
    return d ? std::optional(Hex(*d, true)) : std::nullopt;
}

// Scans for the first complete macro, replaces each occurrence of it, then starts over. With a ->
// "{b}" and b -> "1", "{a}" becomes "{b}" and then "1", in two passes. An opening character
// without an end leaves its text as it is.
std::string MyUtilities::ReplaceTextMacros(const std::string& input,
                                           const std::map<std::string, std::string>& map,
                                           char begin, char end) {
    std::string work = input;
    std::string key;
    bool inMacro = false, collected = false;
    int passes = 0;
    auto replace = [&]() {
        auto it = map.find(key);
        std::string value = it != map.end() ? it->second : "[" + key + "_missing]";
        std::string macro = std::string(1, begin) + key + end;
        // Steps past the inserted value, so a value holding its own macro cannot loop here; the
        // next scan picks it up and the pass limit ends it.
        for (size_t pos = 0; (pos = work.find(macro, pos)) != std::string::npos;
             pos += value.size())
            work.replace(pos, macro.size(), value);
        key.clear();
        collected = false;
        ++passes;
    };
    // A value may expand into macros again; bound the passes and the growth.
    const int maxPasses = kMaxMacroPasses + 4 * static_cast<int>(input.size());
    // Both limits grow with the input, so long texts with many macros still finish. For 10
    // characters they are 64 + 40 = 104 passes and 160 + 65536 = 65696 characters.
    const size_t maxSize = 16 * input.size() + 65536;
    bool stopped = false;
    for (size_t i = 0; i < work.size(); ++i) {
        // Tested before each character, hence after each replacement. On a stop the text is
        // returned as far as it was expanded.
        if (passes >= maxPasses || work.size() > maxSize) {
            stopped = true;
            break;
        }
        char c = work[i];
        if (!inMacro) {
            if (c == begin) {
                inMacro = true;
                key.clear();
            }
            continue;
        }
        if (c == end) {
            inMacro = false;
            collected = true;
            replace();
            // The replacement may have moved text before and after this point, so the index no
            // longer fits; the loop's increment wraps it to 0.
            i = static_cast<size_t>(-1);  // scan again from the start
            continue;
        }
        key += c;
        collected = true;
    }
    if (!stopped && collected) replace();
    if (stopped) engine::Log::Warning("macro expansion stopped: a value expands into itself");
    return work;
}

// Strips one pair at most. The size test keeps a lone quote from counting as both ends.
std::string MyUtilities::RemoveQuotationMarks(const std::string& text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

// A run of two or more blanks becomes one space, while a single one keeps its kind: "a\tb" stays,
// "a\r\nb" becomes "a b". Blanks at the ends are shortened too, not removed.
std::string MyUtilities::NormalizeWhitespaces(const std::string& text) {
    auto ws = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (ws(text[i])) {
            size_t j = i;
            while (j < text.size() && ws(text[j])) ++j;
            if (j - i >= 2)
                out += ' ';
            else
                out += text[i];
            i = j;
        } else {
            out += text[i++];
        }
    }
    return out;
}

void MyUtilities::TestMacro() {
    std::map<std::string, std::string> sample{{"name", "Ana"}, {"age", "30"}};
    (void)sample;
}

std::optional<std::vector<uint8_t>> MyUtilities::ConvertStringToArrayByte(const std::string& t,
                                                                          char s) {
    return ParseList<uint8_t>(t, s);
}
std::optional<std::vector<int8_t>> MyUtilities::ConvertStringToArraySByte(const std::string& t,
                                                                          char s) {
    return ParseList<int8_t>(t, s);
}
std::optional<std::vector<int16_t>> MyUtilities::ConvertStringToArrayShort(const std::string& t,
                                                                           char s) {
    return ParseList<int16_t>(t, s);
}
std::optional<std::vector<uint16_t>> MyUtilities::ConvertStringToArrayUShort(const std::string& t,
                                                                             char s) {
    return ParseList<uint16_t>(t, s);
}
std::optional<std::vector<int32_t>> MyUtilities::ConvertStringToArrayInt(const std::string& t,
                                                                         char s) {
    return ParseList<int32_t>(t, s);
}
std::optional<std::vector<uint32_t>> MyUtilities::ConvertStringToArrayUInt(const std::string& t,
                                                                           char s) {
    return ParseList<uint32_t>(t, s);
}
std::optional<std::vector<float>> MyUtilities::ConvertStringToArrayFloat(const std::string& t,
                                                                         char s) {
    return ParseList<float>(t, s);
}
std::optional<std::vector<double>> MyUtilities::ConvertStringToArrayDouble(const std::string& t,
                                                                           char s) {
    return ParseList<double>(t, s);
}

// Numbers past the second are ignored but must still parse: "1,2,3" gives (1, 2), "1,2,x" gives
// none.
std::optional<engine::Vector2> MyUtilities::ConvertStringToVector2(const std::string& text,
                                                                   char split) {
    auto v = ParseList<float>(text, split);
    if (!v || v->size() < 2) return std::nullopt;
    return engine::Vector2{(*v)[0], (*v)[1]};
}

std::optional<engine::Vector3> MyUtilities::ConvertStringToVector3(const std::string& text,
                                                                   char split) {
    auto v = ParseList<float>(text, split);
    if (!v || v->size() < 3) return std::nullopt;
    return engine::Vector3{(*v)[0], (*v)[1], (*v)[2]};
}

// `first` parts the vectors and `second` their components: "1,2;3,4" with ';' and ',' gives (1, 2)
// and (3, 4). The two must differ, or each piece holds a single number and the result is none.
std::optional<std::vector<engine::Vector2>> MyUtilities::ConvertStringToArrayVector2(
    const std::string& text, char first, char second) {
    std::vector<engine::Vector2> out;
    for (auto& piece : Split(text, first)) {
        auto v = ConvertStringToVector2(piece, second);
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

std::optional<std::vector<engine::Vector3>> MyUtilities::ConvertStringToArrayVector3(
    const std::string& text, char first, char second) {
    std::vector<engine::Vector3> out;
    for (auto& piece : Split(text, first)) {
        auto v = ConvertStringToVector3(piece, second);
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

// An empty list gives empty text, which ConvertStringToArrayInt does not read back as an empty
// list.
std::string MyUtilities::ConvertArrayIntToString(const std::vector<int>& list, char join) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += join;
        out += std::to_string(list[i]);
    }
    return out;
}

std::string MyUtilities::ConvertArrayFloatToString(const std::vector<float>& list, char join) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += join;
        char buf[64];
        // Without a format, to_chars writes the shortest text that reads back as the same float,
        // whatever the locale: 0.1f gives "0.1".
        auto r = std::to_chars(buf, buf + sizeof buf, list[i]);
        out.append(buf, r.ptr);
    }
    return out;
}

// The callback runs on the new thread, not the caller's, and is skipped when the job throws.
void MyUtilities::StartThread(std::function<void()> job, std::function<void()> callback) {
    std::lock_guard lock(g_threadsMutex);
    auto& threads = Threads();
    std::erase_if(threads, [](std::thread& t) { return !t.joinable(); });
    threads.emplace_back([job = std::move(job), callback = std::move(callback)] {
        // An exception leaving a thread's function would end the whole process, so it is logged
        // here.
        try {
            if (job) job();
            if (callback) callback();
        } catch (...) {
            engine::Log::Error("a worker thread's job failed");
        }
    });
}

// Waits for the threads listed at the time of the call. It must not be called from a job started
// here, as a thread cannot join itself.
void MyUtilities::JoinThreads() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(g_threadsMutex);
        // The list is taken out under the lock and joined after its release. A job that calls
        // StartThread meanwhile would otherwise wait for the mutex while this call waits for the
        // job.
        threads.swap(Threads());
    }
    for (auto& t : threads)
        if (t.joinable()) t.join();
}

}  // namespace MyClasses
