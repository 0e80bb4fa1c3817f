/*
 * Finds four font files, opens them with FreeType on first use and turns code points into coverage
 * bitmaps, metrics and kerning. Queries go through Open, which does its search once, and then
 * through Sized, which sets the shared face to the wanted pixel size. Results are kept in maps
 * keyed by style, size and code point. Glyph hands out pointers into its map, so Trim and
 * SetSearchFolders may run only when no caller still holds one.
 */
#include "engine/gfx/render/Fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "engine/core/Log.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

// Indexed by the style bits, so the order matters: 0 regular, 1 bold, 2 oblique, 3 both.
const char* const kFiles[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                               "DejaVuSans-BoldOblique.ttf"};

std::vector<std::string>& SearchOverride() {
    static std::vector<std::string> folders;
    return folders;
}

// The file in the folder, or below it.
std::string FindIn(const std::string& folder, const char* file) {
    // The error_code overloads turn an unreadable folder into "not found" instead of an exception.
    std::error_code ec;
    fs::path direct = fs::path(folder) / file;
    if (fs::is_regular_file(direct, ec)) return direct.string();
    if (!fs::is_directory(folder, ec)) return {};
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec),
        end;
    // Bounds the walk at 20000 entries, so a huge folder tree cannot stall the first text query.
    int visited = 0;
    for (; !ec && it != end && visited < 20000; it.increment(ec), ++visited) {
        if (it->path().filename() == file && it->is_regular_file(ec)) return it->path().string();
    }
    return {};
}

struct Face {
    FT_Face face = nullptr;
    int size = 0;
    std::string path;
};

// Style takes bits 0 and 1, size starts at bit 2 and the code point at bit 16. Sizes up to 512
// reach at most 2048 when shifted, so the fields do not overlap. Style 1, size 16, code point 65
// gives 4259840 + 64 + 1 = 4259905.
uint64_t Key(int style, int size, char32_t cp) {
    return (static_cast<uint64_t>(cp) << 16) | (static_cast<uint64_t>(size) << 2) |
           static_cast<uint64_t>(style & 3);
}

}  // namespace

struct Fonts::Impl {
    FT_Library library = nullptr;
    Face faces[4];
    bool looked = false;
    bool ok = false;
    std::unordered_map<uint64_t, std::unique_ptr<GlyphBitmap>> glyphs;
    std::unordered_map<uint64_t, FontMetrics> metrics;
    size_t bytes = 0;

    ~Impl() { Close(); }

    void Close() {
        glyphs.clear();
        metrics.clear();
        bytes = 0;
        // Faces go before the library, because FT_Done_FreeType also destroys the faces it still
        // owns and a later FT_Done_Face would touch freed memory.
        for (auto& f : faces) {
            if (f.face) FT_Done_Face(f.face);
            // Also resets size to 0, so that a newly opened face gets its pixel size set again.
            f = Face{};
        }
        if (library) FT_Done_FreeType(library);
        library = nullptr;
        looked = false;
        ok = false;
    }

    void Open() {
        if (looked) return;
        // Set before the search, so a failed attempt is not repeated, or logged again, until Close
        // clears it.
        looked = true;
        std::vector<std::string> folders =
            SearchOverride().empty() ? DefaultSearchFolders() : SearchOverride();
        std::string paths[4];
        // Each style is searched on its own and takes the first folder that has it, so the four
        // files may come from different folders.
        for (int s = 0; s < 4; ++s)
            for (auto& folder : folders)
                if (paths[s] = FindIn(folder, kFiles[s]); !paths[s].empty()) break;
        if (paths[0].empty()) {
            std::string where;
            for (auto& f : folders) where += (where.empty() ? "" : ", ") + f;
            Log::Warning(std::string("text: no font found (") + kFiles[0] + " in " + where +
                         "); text is not drawn");
            return;
        }
        if (FT_Init_FreeType(&library) != 0) {
            Log::Error("text: FreeType did not start; text is not drawn");
            library = nullptr;
            return;
        }
        for (int s = 0; s < 4; ++s) {
            // A style with no file opens the regular one as a separate face, with a size state of
            // its own.
            const std::string& p = paths[s].empty() ? paths[0] : paths[s];
            if (FT_New_Face(library, p.c_str(), 0, &faces[s].face) != 0) {
                faces[s].face = nullptr;
                continue;
            }
            faces[s].path = p;
        }
        if (!faces[0].face) {
            Log::Warning("text: the font " + paths[0] + " did not open; text is not drawn");
            return;
        }
        for (int s = 1; s < 4; ++s)
            if (!faces[s].face) {
                // Fall back to the regular face for a style whose file is unusable.
                FT_New_Face(library, paths[0].c_str(), 0, &faces[s].face);
                faces[s].path = paths[0];
            }
        ok = true;
        Log::Info("text: font " + faces[0].path);
    }

    // A face holds one pixel size at a time, so it is switched only when the request differs from
    // the last one. The returned face stays at that size only until the next call for the same
    // style.
    Face* Sized(int style, int size) {
        Face& f = faces[style & 3];
        if (!f.face) return nullptr;
        if (f.size != size) {
            if (FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(size)) != 0) return nullptr;
            f.size = size;
        }
        return &f;
    }
};

Fonts& Fonts::Instance() {
    // Never deleted, so glyph pointers are not invalidated by static destruction at exit.
    static Fonts* fonts = new Fonts();
    return *fonts;
}

Fonts::Fonts() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Fonts::~Fonts() = default;

std::vector<std::string> Fonts::DefaultSearchFolders() {
    std::vector<std::string> out = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                                    "/usr/share/fonts/TTF", "/usr/local/share/fonts"};
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        out.push_back(std::string(xdg) + "/fonts");
    if (const char* home = std::getenv("HOME"); home && *home) {
        out.push_back(std::string(home) + "/.local/share/fonts");
        out.push_back(std::string(home) + "/.fonts");
    }
    // Comes last because FindIn descends into subfolders, and this broad tree is the slowest to
    // walk.
    out.push_back("/usr/share/fonts");
    return out;
}

void Fonts::SetSearchFolders(std::vector<std::string> folders) {
    SearchOverride() = std::move(folders);
    Instance().impl_->Close();
}

bool Fonts::available() {
    impl_->Open();
    return impl_->ok;
}

std::string Fonts::path(int style) {
    impl_->Open();
    return impl_->ok ? impl_->faces[style & 3].path : std::string();
}

const GlyphBitmap* Fonts::Glyph(int style, int pixelSize, char32_t cp) {
    // These limits also keep the fields of Key apart.
    if (pixelSize < 1 || pixelSize > kMaxPixelSize || cp > 0x10FFFF) return nullptr;
    if (!available()) return nullptr;
    auto& slot = impl_->glyphs[Key(style, pixelSize, cp)];
    if (slot) return slot.get();
    // The empty glyph is stored before rendering, so a failure below is remembered: callers get a
    // non-null glyph of zero size and advance, and it is not tried again.
    slot = std::make_unique<GlyphBitmap>();
    Face* f = impl_->Sized(style, pixelSize);
    if (!f) return slot.get();
    // A code point the font lacks gives index 0, which loads the font's missing-glyph shape.
    FT_UInt index = FT_Get_Char_Index(f->face, cp);
    if (FT_Load_Glyph(f->face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0)
        return slot.get();
    FT_GlyphSlot g = f->face->glyph;
    if (g->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL) != 0)
        return slot.get();
    GlyphBitmap& out = *slot;
    out.index = index;
    // The linear advance is unhinted 16.16 fixed point, so 655360 becomes 10 pixels.
    out.advance = static_cast<float>(g->linearHoriAdvance) / 65536.0f;
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    const FT_Bitmap& bm = g->bitmap;
    // Glyphs without ink, such as a space, skip this and keep just their advance.
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.width > 0 && bm.rows > 0) {
        out.width = static_cast<int>(bm.width);
        out.height = static_cast<int>(bm.rows);
        out.coverage.resize(static_cast<size_t>(out.width) * out.height);
        for (int r = 0; r < out.height; ++r) {
            // Rows may be padded, so they are copied one at a time. A negative pitch is read as
            // bottom row first: with 3 rows, output row 0 comes from stored row 2.
            const unsigned char* src =
                bm.pitch >= 0
                    ? bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch
                    : bm.buffer + static_cast<ptrdiff_t>(out.height - 1 - r) * (-bm.pitch);
            std::memcpy(out.coverage.data() + static_cast<size_t>(r) * out.width, src, out.width);
        }
    }
    impl_->bytes += sizeof(GlyphBitmap) + out.coverage.size();
    return slot.get();
}

FontMetrics Fonts::Metrics(int style, int pixelSize) {
    if (pixelSize < 1 || pixelSize > kMaxPixelSize || !available()) return {};
    uint64_t key = Key(style, pixelSize, 0);
    if (auto it = impl_->metrics.find(key); it != impl_->metrics.end()) return it->second;
    FontMetrics m;
    if (Face* f = impl_->Sized(style, pixelSize)) {
        const FT_Size_Metrics& sm = f->face->size->metrics;
        m.ascender = sm.ascender / 64.0f;
        // FreeType gives 26.6 fixed point with the descender negative below the baseline, so -256
        // becomes 4 pixels.
        m.descender = -sm.descender / 64.0f;
        m.lineHeight = sm.height / 64.0f;
    }
    impl_->metrics[key] = m;
    return m;
}

// Takes the index values of two glyphs, not code points; index 0, the missing glyph, gets no
// kerning. A raw value of -32 moves the right glyph half a pixel left.
float Fonts::Kerning(int style, int pixelSize, uint32_t left, uint32_t right) {
    if (!left || !right || !available()) return 0;
    Face* f = impl_->Sized(style, pixelSize);
    if (!f || !FT_HAS_KERNING(f->face)) return 0;
    FT_Vector v{};
    if (FT_Get_Kerning(f->face, left, right, FT_KERNING_UNFITTED, &v) != 0) return 0;
    return v.x / 64.0f;
}

size_t Fonts::cachedGlyphs() const {
    return impl_->glyphs.size();
}
size_t Fonts::cachedBytes() const {
    return impl_->bytes;
}

void Fonts::Trim() {
    if (impl_->bytes <= kCacheBytes) return;
    // Frees every glyph at once, so pointers from Glyph dangle afterwards; metrics and open faces
    // stay.
    impl_->glyphs.clear();
    impl_->bytes = 0;
}

}  // namespace engine
