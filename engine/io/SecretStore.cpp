/*
 * Encrypts strings before they go into Prefs and decrypts them on the way out, with a random key
 * kept in a file of its own. Set loads the key, or makes one, seals the value and hands the text
 * to Prefs; Get takes the same path backwards but never makes a key. Both must pass the same
 * preference name, because the authentication tag covers it. The key file is read again for each
 * of these calls and the copy in memory is wiped after use, while the mutex guards only the
 * loading and making of the key.
 */
#include "engine/io/SecretStore.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "common/AtomicWrite.h"
#include "common/ReadFile.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"

namespace engine {

namespace {
constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
constexpr std::string_view kPrefix = "v1:";

using Key = std::array<unsigned char, kKeyBytes>;

std::mutex g_keyMutex;

// Owns one OpenSSL context for a scope. Creation can fail and leave ctx null, so users test it
// first; freeing null does nothing. A copy would free the same context twice, so keep it a plain
// local.
struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

// OPENSSL_cleanse is used because a memset on memory about to go out of scope may be optimised
// away.
void Wipe(void* p, size_t n) {
    OPENSSL_cleanse(p, n);
}

// ---- base64 (standard alphabet, padded; decoding is strict)

const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::vector<unsigned char>& in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    // Each round packs up to three bytes into 24 bits and emits four 6-bit digits. The single byte
    // 0x41 gives v = 0x410000, digits 16 and 16, then two pads: "QQ==".
    for (size_t i = 0; i < in.size(); i += 3) {
        uint32_t v = uint32_t(in[i]) << 16;
        if (i + 1 < in.size()) v |= uint32_t(in[i + 1]) << 8;
        if (i + 2 < in.size()) v |= in[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < in.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? kAlphabet[v & 63] : '=';
    }
    return out;
}

std::optional<std::vector<unsigned char>> Unbase64(std::string_view in) {
    if (in.size() % 4 != 0) return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<unsigned char> out;
    out.reserve(in.size() / 4 * 3);
    for (size_t i = 0; i < in.size(); i += 4) {
        bool last = i + 4 == in.size();
        int pad = 0;
        // Padding counts only at the end of the last group; an '=' anywhere else reaches value(),
        // gives -1 and rejects the text. For "QQ==" pad is 2, v becomes 0x410000 and only the byte
        // 0x41 is stored.
        if (last && in[i + 3] == '=') pad = in[i + 2] == '=' ? 2 : 1;
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            int d = k >= 4 - pad ? 0 : value(in[i + k]);
            if (d < 0) return std::nullopt;
            v = (v << 6) | uint32_t(d);
        }
        out.push_back(static_cast<unsigned char>(v >> 16));
        if (pad < 2) out.push_back(static_cast<unsigned char>(v >> 8));
        if (pad < 1) out.push_back(static_cast<unsigned char>(v));
    }
    return out;
}

// ---- the device key

enum class KeyFile { Read, Missing, Damaged, Unusable };

KeyFile ReadKey(const std::filesystem::path& file, Key& key, common::Error& why) {
    // O_NONBLOCK: a FIFO in its place is refused below instead of waiting for a writer.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int code = errno;
        why = common::Error::FromErrno(code, "cannot open " + file.string());
        // Only ENOENT means there is no key yet, which lets LoadKey make one. Other failures, such
        // as a denied permission or a symbolic link stopped by O_NOFOLLOW, leave what is there
        // untouched.
        return code == ENOENT ? KeyFile::Missing : KeyFile::Unusable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = {ENODEV, file.string() + " is not a file"};
        return KeyFile::Unusable;
    }
    if (st.st_size != static_cast<off_t>(kKeyBytes)) {
        ::close(fd);
        why = {EINVAL, file.string() + " holds " + std::to_string(st.st_size) + " bytes, not " +
                           std::to_string(kKeyBytes)};
        return KeyFile::Damaged;
    }
    if ((st.st_mode & 077) != 0) ::fchmod(fd, 0600);  // tighten a copied-in file
    size_t got = 0;
    while (got < kKeyBytes) {
        ssize_t n = ::read(fd, key.data() + got, kKeyBytes - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // errno is saved before close() can change it. A read of 0 bytes means the file shrank
            // after the size check and is reported as EIO; the part already read is wiped.
            const int code = n < 0 ? errno : EIO;
            ::close(fd);
            Wipe(key.data(), key.size());
            why = common::Error::FromErrno(code, "cannot read " + file.string());
            return KeyFile::Unusable;
        }
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    return KeyFile::Read;
}

// Written to a private temporary file and renamed into place, so no reader sees half a key.
bool WriteKey(const std::filesystem::path& file, const Key& key, common::Error* err) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    return common::WriteAtomic(
        file, std::string_view(reinterpret_cast<const char*>(key.data()), key.size()), err, 0600);
}

// The key of the current data directory; with `create`, made when there is none (or when the
// file there is not a key at all: what it sealed cannot be opened anyway).
bool LoadKey(Key& key, bool create) {
    // Held from the read to the write, so two threads that both find no key cannot each make one.
    // The second key would replace the first, and values sealed with the first would no longer
    // open.
    std::lock_guard lock(g_keyMutex);
    auto file = SecretStore::KeyFilePath();
    common::Error why;
    const KeyFile state = ReadKey(file, key, why);
    if (state == KeyFile::Read) return true;
    if (!create) return false;
    if (state == KeyFile::Unusable) {
        // Not replaced: it may be a good key this run cannot reach.
        Log::Error("the device key cannot be used (" + why.message + "); no secret is stored");
        return false;
    }
    if (state == KeyFile::Damaged) {
        common::Error err;
        auto aside = common::MoveAside(file, &err);
        if (!aside) {
            Log::Error("the device key is damaged (" + why.message +
                       ") and cannot be moved aside (" + err.message + "); no secret is stored");
            return false;
        }
        Log::Error("the device key is damaged (" + why.message + "); it is kept as " +
                   aside->filename().string() + " and a new key is made");
    }
    // Reached only when the file was missing or has been moved aside. The new key counts as loaded
    // only once it is written, so no value is sealed with a key that exists in memory alone.
    if (RAND_bytes(key.data(), static_cast<int>(kKeyBytes)) != 1) return false;
    if (common::Error err; !WriteKey(file, key, &err)) {
        Log::Error("could not write the device key file: " + err.message);
        Wipe(key.data(), key.size());
        return false;
    }
    return true;
}

// ---- sealing

std::optional<std::string> Seal(const Key& key, const std::string& aad, const std::string& plain) {
    // The layout is nonce, ciphertext, tag. GCM keeps the length of the text, so an empty value
    // takes 12 + 0 + 16 = 28 bytes, which is 40 base64 characters and 43 with the prefix.
    std::vector<unsigned char> out(kNonceBytes + plain.size() + kTagBytes);
    // Each call draws a new nonce, since repeating one under the same key breaks GCM's secrecy and
    // authentication.
    if (RAND_bytes(out.data(), static_cast<int>(kNonceBytes)) != 1) return std::nullopt;
    CipherCtx c;
    int len = 0;
    // The cipher comes first, then the nonce length, and only then key and nonce, because the
    // length decides how many nonce bytes are read. The update with a null output adds aad as data
    // that is authenticated but not encrypted.
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceBytes),
                            nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.data(), out.data()) != 1 ||
        EVP_EncryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.data()),
                          static_cast<int>(aad.size())) != 1)
        return std::nullopt;
    unsigned char* ct = out.data() + kNonceBytes;
    if (!plain.empty() &&
        EVP_EncryptUpdate(c.ctx, ct, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1)
        return std::nullopt;
    if (EVP_EncryptFinal_ex(c.ctx, ct + plain.size(), &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes),
                            ct + plain.size()) != 1)
        return std::nullopt;
    return std::string(kPrefix) + Base64(out);
}

std::optional<std::string> Open(const Key& key, const std::string& aad, const std::string& text) {
    if (!text.starts_with(kPrefix)) return std::nullopt;
    auto raw = Unbase64(std::string_view(text).substr(kPrefix.size()));
    // Anything shorter than 28 bytes would make the subtraction for ctLen wrap. Exactly 28 bytes
    // is a sealed empty string, which opens as an empty value and not as none.
    if (!raw || raw->size() < kNonceBytes + kTagBytes) return std::nullopt;
    size_t ctLen = raw->size() - kNonceBytes - kTagBytes;
    const unsigned char* nonce = raw->data();
    const unsigned char* ct = nonce + kNonceBytes;
    std::vector<unsigned char> tag(ct + ctLen, ct + ctLen + kTagBytes);
    std::string plain(ctLen, '\0');
    CipherCtx c;
    int len = 0;
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceBytes),
                            nullptr) != 1 ||
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.data(), nonce) != 1 ||
        EVP_DecryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.data()),
                          static_cast<int>(aad.size())) != 1)
        return std::nullopt;
    if (ctLen > 0 && EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &len,
                                       ct, static_cast<int>(ctLen)) != 1)
        return std::nullopt;
    // The tag must be set before the final call, which checks it. Until that succeeds plain holds
    // unauthenticated output, so a mismatch wipes it and returns nothing.
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag.data()) !=
            1 ||
        EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + ctLen, &len) !=
            1) {
        Wipe(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}
}  // namespace

std::filesystem::path SecretStore::KeyFilePath() {
    return Files::DataPath() / kKeyFileName;
}

bool SecretStore::Set(const std::string& key, const std::string& value) {
    // Tested before a key is made. The limit of 1 MiB also keeps the length within the int that
    // the EVP calls take.
    if (value.size() > (1u << 20)) return false;
    Key k{};
    if (!LoadKey(k, true)) {
        Log::Error("no device key: the secret '" + key + "' was not stored");
        return false;
    }
    auto sealed = Seal(k, key, value);
    Wipe(k.data(), k.size());
    if (!sealed) return false;
    // Reached only after a successful seal, so a failure above leaves the earlier stored value in
    // place.
    Prefs::SetString(key, *sealed);
    return true;
}

std::optional<std::string> SecretStore::Get(const std::string& key) {
    if (!Prefs::HasKey(key)) return std::nullopt;
    std::string text = Prefs::GetString(key);
    // Text without the prefix is turned away before the key file is touched, and without a
    // warning.
    if (!text.starts_with(kPrefix)) return std::nullopt;
    Key k{};
    if (!LoadKey(k, false)) return std::nullopt;
    auto plain = Open(k, key, text);
    Wipe(k.data(), k.size());
    if (!plain) Log::Warning("the stored secret '" + key + "' does not open");
    return plain;
}

bool SecretStore::Has(const std::string& key) {
    // Does the full decryption, so it reads the key file and warns about a value that does not
    // open, just as Get does.
    return Get(key).has_value();
}

void SecretStore::Delete(const std::string& key) {
    Prefs::DeleteKey(key);
}

bool SecretStore::IsSealed(const std::string& key) {
    return Prefs::HasKey(key) && Prefs::GetString(key).starts_with(kPrefix);
}

}  // namespace engine
