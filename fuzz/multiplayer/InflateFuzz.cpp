// The inflater on any bytes: it fails cleanly or stays within its cap; and any bytes survive
// a round trip through gzip.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/io/Gzip.h"
#include "multiplayer/SocketMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string why;
    if (auto out = SocketMessage::Decompress(bytes, &why)) {
        if (out->size() > SocketMessage::MAX_INFLATED_SIZE) std::abort();
    } else if (why.empty()) {
        std::abort();
    }
    if (size > 0) {
        const size_t cap = data[0] * 64;
        auto small = engine::Gzip::Inflate(bytes, cap);
        if (small && small->size() > cap) std::abort();
    }
    auto back = engine::Gzip::Inflate(engine::Gzip::Compress(bytes), size);
    if (!back || *back != bytes) std::abort();
    return 0;
}
