// Save-state and backup-RAM files as the core reads them from disk.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/morvath/FuzzMachine.h"
#include "platform/morvath/Bytes.h"
#include "platform/morvath/StateFile.h"

using namespace morvath;

namespace {
// Also try the input with its size and checksum fields made consistent, so that mutations reach
// the payload decoding behind the checksum.
std::vector<uint8_t> Resealed(const uint8_t* data, size_t size, uint32_t romId) {
    std::vector<uint8_t> f(data, data + size);
    if (f.size() < kFileHeaderSize) return f;
    Wr32(&f[8], romId);
    Wr32(&f[16], static_cast<uint32_t>(f.size() - kFileHeaderSize));
    Wr32(&f[28], 0);
    Wr32(&f[28], static_cast<uint32_t>(crc32(0, f.data(), static_cast<uInt>(f.size()))));
    return f;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t id = fuzz::TestRomId();
    const auto sealed = Resealed(data, size, id);
    for (const auto& bytes : {std::vector<uint8_t>(data, data + size), sealed}) {
        if (auto state = DecodeFile(FileKind::State, id, bytes.data(), bytes.size()))
            fuzz::RunState(state->data());
        DecodeFile(FileKind::Bram, id, bytes.data(), bytes.size());
    }
    return 0;
}
