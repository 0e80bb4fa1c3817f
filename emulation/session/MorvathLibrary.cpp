/*
 * Opens the native core's library on first use and resolves names in it. Symbol and Available
 * share one handle kept in a function-local static, so a failed open is logged once, is not tried
 * again, and leaves later lookups null.
 */
#include "emulation/session/MorvathLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"

namespace {

std::string LastDlError() {
    const char* e = dlerror();
    return e ? e : "unknown error";
}

void* Handle() {
    // Opened once; never closed, since the core's own threads may outlive any caller.
    static void* const handle = [] {
        const std::string path = MorvathLibrary::Path();
        void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) engine::Log::Error("morvathDX: cannot load " + path + ": " + LastDlError());
        return h;
    }();
    return handle;
}

}  // namespace

std::string MorvathLibrary::Path() {
    if (const char* env = std::getenv("MORVATH_LIB"); env && *env) return env;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "libmorvathDX.so";  // left to the loader's own search
    // The first parent_path drops the program name, the second its folder: /opt/game/bin/app gives
    // /opt/game/lib/libmorvathDX.so.
    return (exe.parent_path().parent_path() / "lib" / "libmorvathDX.so").string();
}

void* MorvathLibrary::Symbol(const char* name) {
    void* h = Handle();
    if (!h || !name) return nullptr;
    void* address = dlsym(h, name);
    if (!address) engine::Log::Error(std::string("morvathDX: no entry point ") + name);
    return address;
}

bool MorvathLibrary::Available() {
    return Handle() != nullptr;
}
