/*
 * Holds a texture's pixels as tightly packed rows and reads, writes and samples them. The bytes
 * sit in data_, or are still to come from source_, a callback that Realize runs on first need;
 * code that indexes data_ must see to that first. Copies get a serial of their own, while a move
 * hands the serial on. Apply raises the revision, which the raw and per-pixel writers here leave
 * alone. Once destroyed, a texture reads as transparent and those writers refuse or ignore the
 * call.
 */
#include "engine/gfx/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/gfx/ImageConversion.h"
#include "engine/io/Resources.h"

namespace engine {

namespace {
// A bad size is logged and pulled into range instead of failing, so 0 becomes 1.
int ClampSize(int v, const char* what) {
    if (v >= 1 && v <= Texture2D::kMaxSize) return v;
    Log::Error(std::string("texture ") + what + " " + std::to_string(v) + " out of range");
    return std::clamp(v, 1, Texture2D::kMaxSize);
}
// Rounds to nearest: 0.5 gives 127.5 and so 128, where a plain cast would give 127.
uint8_t ToByte(float f) {
    return static_cast<uint8_t>(std::lround(Clamp01(f) * 255.0f));
}
}  // namespace

Color32 Color32::From(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

namespace {
// Atomic, so textures made on different threads get different numbers; the first is 1.
uint64_t NextSerial() {
    static std::atomic<uint64_t> next{0};
    return ++next;
}
}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool)
    : width_(ClampSize(width, "width")),
      height_(ClampSize(height, "height")),
      format_(format),
      serial_(NextSerial()) {
    data_.assign(static_cast<size_t>(width_) * height_ * bytesPerPixel(), 0);
}

// A copy is a texture of its own: it gets a new serial but keeps the revision, and it copies a
// pending source too, so each makes its own pixels when first read.
Texture2D::Texture2D(const Texture2D& other)
    : name(other.name),
      filterMode(other.filterMode),
      wrapMode(other.wrapMode),
      gpuFormat(other.gpuFormat),
      width_(other.width_),
      height_(other.height_),
      format_(other.format_),
      data_(other.data_),
      source_(other.source_),
      revision_(other.revision_),
      serial_(NextSerial()),
      destroyed_(other.destroyed_) {}

Texture2D::Texture2D(Texture2D&& other) noexcept
    : name(std::move(other.name)),
      filterMode(other.filterMode),
      wrapMode(other.wrapMode),
      gpuFormat(other.gpuFormat),
      width_(other.width_),
      height_(other.height_),
      format_(other.format_),
      data_(std::move(other.data_)),
      source_(std::move(other.source_)),
      revision_(other.revision_),
      serial_(other.serial_),
      destroyed_(other.destroyed_) {
    // The serial went with the pixels; the emptied texture takes a new one so that the two objects
    // do not share it.
    other.serial_ = NextSerial();
}

Texture2D& Texture2D::operator=(Texture2D&& other) noexcept {
    // Moving onto itself would drop the pending source below.
    if (this == &other) return *this;
    name = std::move(other.name);
    filterMode = other.filterMode;
    wrapMode = other.wrapMode;
    gpuFormat = other.gpuFormat;
    width_ = other.width_;
    height_ = other.height_;
    format_ = other.format_;
    data_ = std::move(other.data_);
    source_ = std::move(other.source_);
    other.source_ = nullptr;
    revision_ = other.revision_;
    serial_ = other.serial_;
    destroyed_ = other.destroyed_;
    other.serial_ = NextSerial();
    return *this;
}

Texture2D& Texture2D::operator=(const Texture2D& other) {
    if (this == &other) return *this;
    name = other.name;
    filterMode = other.filterMode;
    wrapMode = other.wrapMode;
    gpuFormat = other.gpuFormat;
    width_ = other.width_;
    height_ = other.height_;
    format_ = other.format_;
    data_ = other.data_;
    source_ = other.source_;
    revision_ = other.revision_;
    // The copied revision may equal the one this texture had before, so the new serial is what
    // marks the change.
    serial_ = NextSerial();
    destroyed_ = other.destroyed_;
    return *this;
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& resourceName) {
    auto bytes = Resources::LoadBytes(resourceName);
    if (!bytes) return nullptr;
    auto tex = Create(2, 2);
    if (!ImageConversion::LoadImage(*tex, *bytes)) {
        Log::Warning("image resource '" + resourceName + "' could not be decoded");
        return nullptr;
    }
    auto slash = resourceName.find_last_of('/');
    tex->name = slash == std::string::npos ? resourceName : resourceName.substr(slash + 1);
    return tex;
}

std::shared_ptr<Texture2D> Texture2D::Deferred(int width, int height, TextureFormat format,
                                               PixelSource source) {
    // Starts at 1 x 1 so that the full buffer is not allocated until the pixels are needed.
    auto tex = Create(1, 1, format);
    tex->width_ = ClampSize(width, "width");
    tex->height_ = ClampSize(height, "height");
    tex->data_.clear();
    tex->source_ = std::move(source);
    // With no callback there is nothing for Realize to run, so the zeroed pixels are made now.
    if (!tex->source_)
        tex->data_.assign(static_cast<size_t>(tex->width_) * tex->height_ * tex->bytesPerPixel(),
                          0);
    return tex;
}

void Texture2D::Realize() const {
    PixelSource source = std::move(source_);
    // Cleared before the call, so the source is not tried again: after a failure the zeroes stay.
    source_ = nullptr;
    const size_t need = static_cast<size_t>(width_) * height_ * bytesPerPixel();
    std::vector<uint8_t> pixels;
    bool ok = false;
    try {
        // A wrong size counts as failure, since readers index data_ from width and height without
        // checking its length.
        ok = source && source(pixels) && pixels.size() == need;
    } catch (...) {
        ok = false;
    }
    if (ok) {
        data_ = std::move(pixels);
    } else {
        Log::Error("texture '" + name + "': its pixels could not be made; it stays transparent");
        data_.assign(need, 0);
    }
}

// Takes exactly one tightly packed image: 4 x 2 RGBA32 needs 32 bytes. A refused call leaves the
// pixels and any pending source as they were.
bool Texture2D::LoadRawTextureData(const uint8_t* data, size_t size) {
    if (destroyed_) return false;
    size_t need = static_cast<size_t>(width_) * height_ * bytesPerPixel();
    if (size != need || (!data && size)) {
        Log::Error("LoadRawTextureData: " + std::to_string(size) + " bytes given, " +
                   std::to_string(need) + " needed for " + std::to_string(width_) + "x" +
                   std::to_string(height_));
        return false;
    }
    source_ = nullptr;  // replaced whole
    data_.resize(need);
    std::copy(data, data + size, data_.begin());
    return true;
}

void Texture2D::Apply(bool, bool) {
    if (!destroyed_) ++revision_;
}

// Unlike the constructor, refuses a bad size instead of clamping it and then changes nothing. On
// success the old pixels are gone, while serial and revision stay.
bool Texture2D::Reinitialize(int width, int height, TextureFormat format) {
    if (destroyed_ || width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
        return false;
    width_ = width;
    height_ = height;
    format_ = format;
    source_ = nullptr;
    data_.assign(static_cast<size_t>(width_) * height_ * bytesPerPixel(), 0);
    return true;
}

int Texture2D::Wrap(int v, int size) const {
    if (wrapMode == TextureWrapMode::Clamp) return std::clamp(v, 0, size - 1);
    int m = v % size;
    // The remainder keeps the sign of v: with size 4, -1 gives -1 and becomes 3, and 5 gives 1.
    return m < 0 ? m + size : m;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    if (destroyed_) return {0, 0, 0, 0};
    if (source_) Realize();
    x = Wrap(x, width_);
    y = Wrap(y, height_);
    const uint8_t* p = data_.data() + (static_cast<size_t>(y) * width_ + x) * bytesPerPixel();
    if (format_ == TextureFormat::RGB24) return {p[0], p[1], p[2], 255};
    return {p[0], p[1], p[2], p[3]};
}

void Texture2D::SetPixel32(int x, int y, Color32 c) {
    // Writes outside the texture are ignored, not wrapped as reads are.
    if (destroyed_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Made first, or a later Realize would overwrite this pixel.
    if (source_) Realize();
    uint8_t* p = data_.data() + (static_cast<size_t>(y) * width_ + x) * bytesPerPixel();
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    // RGB24 has no alpha byte; p[3] would belong to the next pixel.
    if (format_ == TextureFormat::RGBA32) p[3] = c.a;
}

std::vector<Color32> Texture2D::GetPixels32() const {
    std::vector<Color32> out;
    if (destroyed_) return out;
    out.reserve(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.push_back(GetPixel32(x, y));
    return out;
}

bool Texture2D::SetPixels32(const std::vector<Color32>& pixels) {
    if (destroyed_ || pixels.size() != static_cast<size_t>(width_) * height_) return false;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            SetPixel32(x, y, pixels[static_cast<size_t>(y) * width_ + x]);
    return true;
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    if (destroyed_) return Color::clear();
    // Texel centres lie at half steps: width 4 and u = 0.5 give fx = 1.5, an even mix of texels 1
    // and 2. At u = 0, fx is -0.5 and floor gives -1, where a bare cast would give 0.
    float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    Color c00 = GetPixel(x0, y0), c10 = GetPixel(x0 + 1, y0);
    Color c01 = GetPixel(x0, y0 + 1), c11 = GetPixel(x0 + 1, y0 + 1);
    auto mix = [](Color a, Color b, float t) {
        return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                     a.a + (b.a - a.a) * t};
    };
    return mix(mix(c00, c10, tx), mix(c01, c11, tx), ty);
}

Color Texture2D::Sample(float u, float v) const {
    // No half-texel shift here: with width 4, u = 0.6 gives 2.4 and so texel 2.
    if (filterMode == FilterMode::Point)
        return GetPixel(static_cast<int>(std::floor(u * width_)),
                        static_cast<int>(std::floor(v * height_)));
    return GetPixelBilinear(u, v);
}

bool Texture2D::LoadImage(const std::vector<uint8_t>& bytes) {
    return ImageConversion::LoadImage(*this, bytes);
}
std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    return ImageConversion::EncodeToPNG(*this);
}

void Texture2D::Destroy() {
    destroyed_ = true;
    source_ = nullptr;
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<uint8_t>().swap(data_);
}

}  // namespace engine
