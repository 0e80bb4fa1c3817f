/*
 * Encodes an in-memory picture as GIF89a bytes with giflib, which hands its output to Write to be
 * appended to a string. EncodeGif writes the screen, then for each frame an optional control
 * block, the image descriptor and the rows in the order Rows gives. The first failed step ends the
 * work and the result is then an empty string, not a partial file.
 */
#include "servers/feeds/GifWriter.h"

#include <gif_lib.h>

#include <memory>

namespace vh::servers {

namespace {

int Write(GifFileType* gif, const GifByteType* data, int size) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size);
    return size;
}

struct MapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using Map = std::unique_ptr<ColorMapObject, MapFree>;

// An empty list gives null, which giflib takes as "no table here". Otherwise the size is the next
// power of two, from 2 to 256, because giflib accepts no other: 5 colours make 8 entries, the last
// three black. Colours past 256 are dropped.
Map MakeMap(const std::vector<uint32_t>& colors) {
    if (colors.empty()) return nullptr;
    int size = 2;
    while (size < static_cast<int>(colors.size()) && size < 256) size *= 2;
    std::vector<GifColorType> table(size, GifColorType{0, 0, 0});
    for (size_t i = 0; i < colors.size() && i < table.size(); ++i)
        table[i] = {GifByteType(colors[i] >> 16), GifByteType(colors[i] >> 8),
                    GifByteType(colors[i])};
    return Map(GifMakeMapObject(size, table.data()));
}

std::vector<int> Rows(int height, bool interlaced) {
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    // The four GIF interlace passes. For height 10 the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
    return rows;
}

}  // namespace

std::string EncodeGif(const GifPicture& picture) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, Write, &error);
    if (!gif) return {};
    bool ok = true;
    EGifSetGifVersion(gif, true);
    Map global = MakeMap(picture.globalColors);
    ok = EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, global.get()) != GIF_ERROR;
    for (const GifPictureFrame& f : picture.frames) {
        if (!ok) break;
        // The control block applies to the image that follows it, so it goes before the
        // descriptor.
        if (f.control) {
            GraphicsControlBlock gcb{f.disposal, false, f.delayCentiseconds, f.transparent};
            GifByteType ext[4];
            const size_t len = EGifGCBToExtension(&gcb, ext);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext) !=
                 GIF_ERROR;
        }
        Map local = MakeMap(f.localColors);
        ok = ok && EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced,
                                    local.get()) != GIF_ERROR;
        // The row copies below index straight into the vector, so its size must match first: a 3 x
        // 2 frame needs exactly 6 indices.
        if (ok && f.indices.size() != size_t(f.width) * size_t(f.height)) ok = false;
        for (int y : Rows(f.height, f.interlaced)) {
            if (!ok) break;
            std::vector<GifPixelType> row(f.indices.begin() + size_t(y) * f.width,
                                          f.indices.begin() + size_t(y + 1) * f.width);
            ok = EGifPutLine(gif, row.data(), f.width) != GIF_ERROR;
        }
    }
    // Runs after a failure too, since closing also releases the encoder.
    if (EGifCloseFile(gif, &error) == GIF_ERROR) ok = false;
    return ok ? out : std::string();
}

}  // namespace vh::servers
