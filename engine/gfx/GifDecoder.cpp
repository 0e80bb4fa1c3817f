/*
 * Decodes animated GIFs from memory into full-canvas RGBA frames: giflib parses and unpacks, the
 * composition is done here. Open builds a new State, points giflib at the caller's bytes and
 * allocates the canvas; Next then reads records up to one image, applies the previous frame's
 * disposal, draws the rows and returns a copy of the canvas. Canvas, pending disposal and saved
 * pixels carry over between calls, so frames come only in file order. The first failure closes the
 * giflib handle and ends the sequence; Decode runs the same loop to the end and gives either every
 * frame or nothing.
 */
#include "engine/gfx/GifDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace engine {

namespace {

// The caller's bytes, not copied, and the read position. offset stays at or below size, so size -
// offset cannot wrap.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t offset = 0;
};

// giflib's read callback; UserData is the Reader handed to DGifOpen. Near the end it returns fewer
// bytes than wanted, then 0, and giflib turns the short read into an error.
int ReadBytes(GifFileType* gif, GifByteType* out, int wanted) {
    auto* r = static_cast<Reader*>(gif->UserData);
    if (wanted <= 0) return 0;
    const size_t n = std::min(static_cast<size_t>(wanted), r->size - r->offset);
    std::memcpy(out, r->data + r->offset, n);
    r->offset += n;
    return static_cast<int>(n);
}

struct Closer {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};

std::nullopt_t Refuse(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}

std::string GifReason(const GifFileType* gif, const char* what) {
    // GifErrorString gives null for a code it does not know, and a std::string must not be built
    // from null.
    const char* text = GifErrorString(gif->Error);
    return std::string(what) + ": " + (text ? text : "unknown giflib error");
}

// Rows of the file's order, mapped to image rows for an interlaced image: every 8th from 0,
// every 8th from 4, every 4th from 2, every 2nd from 1.
std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(height);
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    // Height 10 gives 0 8, then 4, then 2 6, then 1 3 5 7 9: each row once. A short image leaves
    // passes empty, so height 3 gives 0, 2, 1.
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
    return rows;
}

// The canvas that successive frames are drawn on, all zero (transparent) at first. Callers count y
// from the top while the buffer starts with the bottom row: on a 4 x 3 canvas, pixel (1, 0) starts
// at byte (2 * 4 + 1) * 4 = 36.
class Compositor {
public:
    Compositor(int width, int height)
        : width_(width), height_(height), canvas_(size_t(width) * height * 4, 0) {}

    std::vector<uint8_t>& canvas() { return canvas_; }

    // Offset of canvas pixel (x, y from the top) in the bottom-up buffer.
    size_t At(int x, int y) const { return (size_t(height_ - 1 - y) * width_ + size_t(x)) * 4; }

    void Clear(int left, int top, int w, int h) {
        // Clipped to the canvas: left 8 with w 5 on a width of 10 clears x 8 and 9, so 8 bytes a
        // row.
        const int x0 = std::max(left, 0), y0 = std::max(top, 0);
        const int x1 = std::min(left + w, width_), y1 = std::min(top + h, height_);
        for (int y = y0; y < y1; ++y)
            if (x1 > x0) std::memset(&canvas_[At(x0, y)], 0, size_t(x1 - x0) * 4);
    }

    // One row of colour indices at (left, top + row) of the frame rectangle.
    void DrawRow(const GifPixelType* line, int left, int y, int w, const ColorMapObject& map,
                 int transparent) {
        if (y < 0 || y >= height_) return;
        const int x0 = std::max(left, 0), x1 = std::min(left + w, width_);
        for (int x = x0; x < x1; ++x) {
            const int index = line[x - left];
            // A skipped pixel keeps what the canvas already shows. NO_TRANSPARENT_COLOR is -1,
            // which no index equals; an index past the table has no colour to read.
            if (index == transparent || index >= map.ColorCount) continue;
            const GifColorType& c = map.Colors[index];
            uint8_t* p = &canvas_[At(x, y)];
            p[0] = c.Red;
            p[1] = c.Green;
            p[2] = c.Blue;
            p[3] = 255;
        }
    }

private:
    int width_, height_;
    std::vector<uint8_t> canvas_;
};

}  // namespace

// Red goes to the top byte: 255, 128, 0, 255 gives 0xFF8000FF. A result of 0 can also be a
// transparent pixel inside the image.
uint32_t GifImage::PixelRGBA(size_t frame, int x, int y) const {
    if (frame >= frames.size() || x < 0 || y < 0 || x >= width || y >= height) return 0;
    const uint8_t* p = &frames[frame].rgba[(size_t(height - 1 - y) * width + size_t(x)) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// giflib keeps the address of reader, so the State must stay where it is while gif is open. gif is
// declared after reader and is therefore destroyed before it.
struct GifDecoder::State {
    Reader reader{nullptr, 0};
    std::unique_ptr<GifFileType, Closer> gif;
    GifLimits limits;
    std::unique_ptr<Compositor> comp;
    int width = 0, height = 0;
    int frames = 0;
    int64_t pixelsSpent = 0;
    bool done = false;
    bool failed = false;
    std::string error;
    std::vector<GifPixelType> line;
    std::vector<uint8_t> saved;
    // The previous frame's disposal, applied before the next frame is drawn.
    int pendingDisposal = DISPOSAL_UNSPECIFIED;
    int prevLeft = 0, prevTop = 0, prevW = 0, prevH = 0;

    // The reason is a complete string before gif is reset, so callers may build it from gif's
    // error code. With gif gone, later Next calls return none at once.
    std::nullopt_t Fail(std::string why) {
        failed = true;
        error = std::move(why);
        gif.reset();
        return std::nullopt;
    }
    std::optional<GifFrame> Next();
};

GifDecoder::GifDecoder() : state_(std::make_unique<State>()) {}
// Defined here because unique_ptr needs the complete State to delete it.
GifDecoder::~GifDecoder() = default;

int GifDecoder::width() const {
    return state_->width;
}
int GifDecoder::height() const {
    return state_->height;
}
int GifDecoder::framesRead() const {
    return state_->frames;
}
bool GifDecoder::done() const {
    return state_->done;
}
bool GifDecoder::failed() const {
    return state_->failed;
}
const std::string& GifDecoder::error() const {
    return state_->error;
}

// The fresh State drops all progress and any earlier error, so one decoder can be opened again; a
// reference taken from error() before that no longer holds.
bool GifDecoder::Open(const uint8_t* data, size_t size, const GifLimits& limits) {
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.limits = limits;
    if (!data || size == 0) return s.Fail("empty file"), false;
    if (size > limits.maxBytes) return s.Fail("file over the size cap"), false;
    s.reader = Reader{data, size};
    int openError = 0;
    s.gif.reset(DGifOpen(&s.reader, ReadBytes, &openError));
    if (!s.gif) {
        const char* text = GifErrorString(openError);
        return s.Fail(std::string("not a GIF: ") + (text ? text : "unknown giflib error")), false;
    }
    s.width = s.gif->SWidth;
    s.height = s.gif->SHeight;
    // Tested before the canvas is allocated: at the default limit, 4096 x 4096 pixels already take
    // 64 MiB.
    if (s.width <= 0 || s.height <= 0 || s.width > limits.maxSide || s.height > limits.maxSide)
        return s.Fail("canvas size out of bounds"), false;
    s.comp = std::make_unique<Compositor>(s.width, s.height);
    return true;
}

std::optional<GifFrame> GifDecoder::Next() {
    return state_->Next();
}

std::optional<GifFrame> GifDecoder::State::Next() {
    if (!gif || done || failed) return std::nullopt;
    // Set anew for each frame, since a control block governs only the image after it; without one
    // there is no delay, transparency or disposal.
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            return Fail(GifReason(gif.get(), "truncated or malformed"));
        if (record == TERMINATE_RECORD_TYPE) {
            if (frames == 0) return Fail("no frame");
            done = true;
            gif.reset();
            return std::nullopt;
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR)
                return Fail(GifReason(gif.get(), "bad extension"));
            if (code == GRAPHICS_EXT_FUNC_CODE && ext) {
                if (ext[0] < 4 || DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_ERROR)
                    return Fail("bad graphics control block");
            }
            // The remaining sub-blocks have to be read off, or the next record type would be taken
            // from extension data. giflib sets ext to null at the last one.
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR)
                    return Fail(GifReason(gif.get(), "bad extension"));
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) return Fail("unknown record");
        break;
    }

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
        return Fail(GifReason(gif.get(), "bad image descriptor"));
    const GifImageDesc desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Width > limits.maxSide ||
        desc.Height > limits.maxSide || desc.Left < 0 || desc.Top < 0)
        return Fail("frame rectangle out of bounds");
    if (frames >= limits.maxFrames) return Fail("too many frames");
    // A frame costs the canvas copy plus its own rectangle. Full frames on a 1000 x 1000 canvas
    // cost 2,000,000 each, so the default cap of 33,554,432 admits 16 and fails the 17th.
    pixelsSpent += int64_t(width) * height + int64_t(desc.Width) * desc.Height;
    if (pixelsSpent > limits.maxTotalPixels) return Fail("over the pixel cap");
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0 || !map->Colors) return Fail("frame without a colour table");

    // What the previous frame asked to leave behind.
    if (pendingDisposal == DISPOSE_BACKGROUND) {
        comp->Clear(prevLeft, prevTop, prevW, prevH);
    } else if (pendingDisposal == DISPOSE_PREVIOUS && !saved.empty()) {
        comp->canvas() = saved;
    }
    // Taken after the previous disposal and before drawing, so that restoring it removes exactly
    // this frame.
    if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = comp->canvas();

    line.assign(size_t(desc.Width), 0);
    for (int y : RowOrder(desc.Height, desc.Interlace)) {
        // Rows below the canvas are read as well, because the compressed data is sequential;
        // DrawRow drops them.
        if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR)
            return Fail(GifReason(gif.get(), "truncated image data"));
        comp->DrawRow(line.data(), desc.Left, desc.Top + y, desc.Width, *map, gcb.TransparentColor);
    }
    GifFrame frame;
    // A copy, as the next frame is drawn over this same canvas.
    frame.rgba = comp->canvas();
    frame.delaySeconds = static_cast<float>(gcb.DelayTime) / 100.0f;
    ++frames;
    pendingDisposal = gcb.DisposalMode;
    prevLeft = desc.Left;
    prevTop = desc.Top;
    prevW = desc.Width;
    prevH = desc.Height;
    return frame;
}

std::optional<GifImage> GifDecoder::Decode(const uint8_t* data, size_t size, std::string* error,
                                           const GifLimits& limits) {
    GifDecoder decoder;
    GifImage image;
    if (decoder.Open(data, size, limits)) {
        image.width = decoder.width();
        image.height = decoder.height();
        while (auto frame = decoder.Next()) image.frames.push_back(std::move(*frame));
    }
    // Only a cleanly reached end counts: a failure in a late frame discards the frames before it
    // too.
    if (!decoder.done()) return Refuse(error, decoder.error());
    return image;
}

}  // namespace engine
