// A transfer file of any bytes, read as the earlier cloud save reads it (the file reader with the
// transfer files' cap): "x.sav.gz" either unpacks to "x.sav" within the cap, giving what the
// in-memory reader gives, or is refused with a reason while "x.sav" keeps its old content and
// nothing is left beside it.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/io/Gzip.h"
#include "toolkit/Compressor.h"

namespace {

namespace fs = std::filesystem;

// A folder of this process's own, removed at exit.
struct Folder {
    fs::path path;
    Folder() {
        char name[] = "/tmp/toolkit_gzip_fuzz_XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        path = name;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& Dir() {
    static const Folder folder;
    return folder.path;
}

void Write(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t Entries() {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(Dir())) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const fs::path gz = Dir() / "x.sav.gz";
    const fs::path target = Dir() / "x.sav";
    const std::string old = "the slot's earlier save";
    Write(target, old);
    Write(gz, bytes);

    std::string why;
    const bool ok =
        engine::Gzip::DecompressFile(gz, target, Compressor::kMaxDecompressedBytes, &why);
    const auto inMemory = engine::Gzip::Inflate(bytes, Compressor::kMaxDecompressedBytes);
    if (ok) {
        const std::string out = Read(target);
        if (out.size() > Compressor::kMaxDecompressedBytes) std::abort();
        if (!inMemory || *inMemory != out) std::abort();
    } else {
        if (why.empty() || inMemory) std::abort();
        if (Read(target) != old) std::abort();
    }
    if (Entries() != 2) std::abort();  // no temporary file left
    return 0;
}
