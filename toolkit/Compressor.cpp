/*
 * Packs a save file into a .gz beside it and unpacks it again, on the calling thread or on a new
 * one. The gzip work itself lies in engine::Gzip; the code here derives the target name, funnels
 * failures through one helper and carries a worker's outcome to its callback.
 */
#include "toolkit/Compressor.h"

#include <chrono>
#include <memory>

#include "engine/io/Files.h"
#include "engine/io/Gzip.h"
#include "framework/CorvaneDebug.h"
#include "framework/MyUtilities.h"
#include "toolkit/SaveGameUtils.h"

namespace {

// Returns false so that callers can log, fill in the error and leave in one statement; error may
// be null.
bool Fail(std::string* error, std::string why) {
    CorvaneDebug::LogError("[Compressor] " + why);
    if (error) *error = std::move(why);
    return false;
}

void Spawn(bool (*work)(const std::string&, std::string*), const std::string& path,
           std::function<void(bool)> done) {
    // Shared by both lambdas because Spawn returns before the work ends. It starts as false, so an
    // outcome that was never written reads as failure.
    auto ok = std::make_shared<bool>(false);
    MyClasses::MyUtilities::StartThread([work, path, ok] { *ok = work(path, nullptr); },
                                        [ok, done = std::move(done)] {
                                            if (done) done(*ok);
                                        });
}

}  // namespace

bool Compressor::Compress(const std::string& path, std::string* error) {
    const auto start = std::chrono::steady_clock::now();
    std::string why;
    const std::string target = path + ".gz";
    if (!engine::Gzip::CompressFile(path, target, &why)) return Fail(error, why);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    CorvaneDebug::Log("[Compressor] " + std::to_string(engine::Files::Length(target)) +
                      " bytes in " + std::to_string(ms) + " ms");
    return true;
}

bool Compressor::Decompress(const std::string& path, std::string* error) {
    // Checked before any file is touched, since without the suffix there is no separate target
    // name to write to.
    const auto target = SaveGameUtils::WithoutGzSuffix(path);
    if (!target) return Fail(error, "not a .gz file name: " + path);
    std::string why;
    if (!engine::Gzip::DecompressFile(path, *target, kMaxDecompressedBytes, &why))
        return Fail(error, why);
    return true;
}

void Compressor::CompressThreadSpawn(const std::string& path, std::function<void(bool)> done) {
    Spawn(&Compressor::Compress, path, std::move(done));
}

void Compressor::DecompressThreadSpawn(const std::string& path, std::function<void(bool)> done) {
    Spawn(&Compressor::Decompress, path, std::move(done));
}
