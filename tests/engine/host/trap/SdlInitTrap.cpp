// Loaded with LD_PRELOAD into a program linked with SDL: every call of SDL's initialisation
// functions is appended to the file VH_SDL_TRAP_LOG names ("SDL_InitSubSystem 0x10"), then
// handed on to SDL itself, so the program runs as it would.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Note(const char* what, const char* detail) {
    const char* path = std::getenv("VH_SDL_TRAP_LOG");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s %s\n", what, detail);
        std::fclose(f);
    }
}

void Note(const char* what, uint32_t flags) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned>(flags));
    Note(what, hex);
}

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int SDL_Init(uint32_t flags) {
    Note("SDL_Init", flags);
    auto next = Next<int (*)(uint32_t)>("SDL_Init");
    return next ? next(flags) : -1;
}

__attribute__((visibility("default"))) int SDL_InitSubSystem(uint32_t flags) {
    Note("SDL_InitSubSystem", flags);
    auto next = Next<int (*)(uint32_t)>("SDL_InitSubSystem");
    return next ? next(flags) : -1;
}

__attribute__((visibility("default"))) int SDL_VideoInit(const char* driver) {
    Note("SDL_VideoInit", driver ? driver : "default");
    auto next = Next<int (*)(const char*)>("SDL_VideoInit");
    return next ? next(driver) : -1;
}

__attribute__((visibility("default"))) int SDL_AudioInit(const char* driver) {
    Note("SDL_AudioInit", driver ? driver : "default");
    auto next = Next<int (*)(const char*)>("SDL_AudioInit");
    return next ? next(driver) : -1;
}
}
