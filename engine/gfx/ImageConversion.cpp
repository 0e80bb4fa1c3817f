/*
 * Turns PNG and JPEG bytes into bottom-up pixel rows for textures, and pixels back into PNG bytes.
 * Probe and Decode choose the codec by the leading bytes, and the size passes SizeAllowed before a
 * pixel buffer is allocated. The codec functions answer with a bool and an error string, which
 * Probe and Decode turn into an empty optional and LoadImage into a log warning. libjpeg's fatal
 * errors arrive by longjmp, so the functions that use it set their jump point before the first
 * decompressor call.
 */
#include "engine/gfx/ImageConversion.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include "engine/core/Log.h"

namespace engine {

namespace {

// The sides are tested first, so the product is formed only from bounded values. 8192 x 4096 is
// exactly kMaxPixels and passes the product test; one more row does not.
bool SizeAllowed(int64_t w, int64_t h, std::string& err) {
    if (w < 1 || h < 1 || w > Texture2D::kMaxSize || h > Texture2D::kMaxSize ||
        w * h > ImageConversion::kMaxPixels) {
        err = "image size " + std::to_string(w) + "x" + std::to_string(h) + " not allowed";
        return false;
    }
    return true;
}

bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out, std::string& err) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        err = std::string("png: ") + image.message;
        return false;
    }
    // begin_read has parsed only the header, so an oversized image is refused before its pixels
    // cost memory. The image holds libpng state from here on and must be freed on this path.
    if (!SizeAllowed(image.width, image.height, err)) {
        png_image_free(&image);
        return false;
    }
    // Set before PNG_IMAGE_SIZE and the row stride, which are computed from it; libpng converts
    // grey, palette and 16-bit files to these four 8-bit channels.
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.format = TextureFormat::RGBA32;
    out.pixels.assign(PNG_IMAGE_SIZE(image), 0);
    // A negative stride stores the rows bottom-up.
    png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), stride, nullptr)) {
        err = std::string("png: ") + image.message;
        png_image_free(&image);
        return false;
    }
    // No free is needed here: png_image_finish_read has already released libpng's state.
    return true;
}

// pub must stay the first member: libjpeg hands back only a pointer to it, and the handlers cast
// that pointer to the whole struct.
struct JpegErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

// libjpeg's default handler ends the process; this one jumps back to the decoder instead.
void JpegErrorExit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    // error_exit must not return to libjpeg. The message is formatted first because the jump
    // target destroys cinfo.
    std::longjmp(e->jump, 1);
}

// Negative levels are warnings, the others trace output. Running out of data is just a warning to
// libjpeg, which then fills in the rest of the picture, so it is remembered here for DecodeJpeg to
// reject.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
    ++cinfo->err->num_warnings;
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) e->truncated = true;
}

void JpegOutputMessage(j_common_ptr) {}

// Errors jump back to the caller's setjmp; warnings are counted, never printed.
void UseJpegErrors(jpeg_decompress_struct& cinfo, JpegErrors& jerr) {
    // jpeg_std_error fills in the whole table of handlers, so the replacements must follow it. The
    // memset clears message and truncated, which it does not touch.
    std::memset(&jerr, 0, sizeof jerr);
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = JpegErrorExit;
    jerr.pub.emit_message = JpegEmitMessage;
    jerr.pub.output_message = JpegOutputMessage;
}

// Kept free of objects with destructors between setjmp and the jumps into it.
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string& err) {
    jpeg_decompress_struct cinfo;
    JpegErrors jerr;
    UseJpegErrors(cinfo, jerr);
    // Returns 0 when set and 1 when JpegErrorExit jumps back, so this branch is the cleanup for
    // every fatal libjpeg error below. The pixel buffer belongs to the caller's out and is not
    // lost by the jump.
    if (setjmp(jerr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        err = std::string("jpeg: ") + jerr.message;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        err = "jpeg: no image";
        return false;
    }
    if (!SizeAllowed(cinfo.image_width, cinfo.image_height, err)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Must be chosen between reading the header and starting. Greyscale files are expanded to RGB;
    // a colour space libjpeg cannot convert ends in the error branch.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        err = "jpeg: unexpected component count";
        return false;
    }
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    out.format = TextureFormat::RGB24;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height * 3, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Scanlines arrive top first and are stored bottom first: with height 3, scanline 0 goes
        // to row 2 and scanline 2 to row 0.
        JSAMPROW row = out.pixels.data() +
                       static_cast<size_t>(out.height - 1 - cinfo.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // All rows are filled by now, but some of them may be libjpeg's padding rather than picture.
    if (jerr.truncated) {
        err = "jpeg: data ends early";
        return false;
    }
    return true;
}

// Stops after the header, so data cut off later still passes here and fails only in DecodeJpeg.
bool ProbeJpeg(const uint8_t* data, size_t size, ImageConversion::Header& out, std::string& err) {
    jpeg_decompress_struct cinfo;
    JpegErrors jerr;
    UseJpegErrors(cinfo, jerr);
    if (setjmp(jerr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        err = std::string("jpeg: ") + jerr.message;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
    const bool header = jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK;
    // Copied out before the destroy, so that the size check needs nothing from cinfo.
    const int64_t w = cinfo.image_width, h = cinfo.image_height;
    jpeg_destroy_decompress(&cinfo);
    if (!header) {
        err = "jpeg: no image";
        return false;
    }
    if (!SizeAllowed(w, h, err)) return false;
    out = {static_cast<int>(w), static_cast<int>(h), TextureFormat::RGB24};
    return true;
}

}  // namespace

std::optional<ImageConversion::Header> ImageConversion::Probe(const uint8_t* data, size_t size,
                                                              std::string* error) {
    std::string err;
    Header header;
    bool ok = false;
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!data || size == 0) {
        err = "no image data";
    } else if (size >= 8 && std::memcmp(data, kPng, 8) == 0) {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, data, size)) {
            err = std::string("png: ") + image.message;
        } else {
            ok = SizeAllowed(image.width, image.height, err);
            // Filled in even for a refused size; ok then stays false and the header is not
            // returned.
            header = {static_cast<int>(image.width), static_cast<int>(image.height),
                      TextureFormat::RGBA32};
            png_image_free(&image);
        }
    } else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        ok = ProbeJpeg(data, size, header, err);
    } else {
        err = "not a PNG or JPEG image";
    }
    if (!ok) {
        if (error) *error = err;
        return std::nullopt;
    }
    return header;
}

// The signature only selects the decoder; the decoder still has to accept the rest. On failure the
// partly filled img is dropped, and a null error is allowed.
std::optional<DecodedImage> ImageConversion::Decode(const uint8_t* data, size_t size,
                                                    std::string* error) {
    std::string err;
    DecodedImage img;
    bool ok = false;
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!data || size == 0) {
        err = "no image data";
    } else if (size >= 8 && std::memcmp(data, kPng, 8) == 0) {
        ok = DecodePng(data, size, img, err);
    } else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        ok = DecodeJpeg(data, size, img, err);
    } else {
        err = "not a PNG or JPEG image";
    }
    if (!ok) {
        if (error) *error = err;
        return std::nullopt;
    }
    return img;
}

bool ImageConversion::LoadImage(Texture2D& texture, const uint8_t* data, size_t size, bool) {
    if (texture.destroyed()) return false;
    std::string err;
    auto img = Decode(data, size, &err);
    // Decoding is complete before the texture is touched, so bad data cannot leave it half
    // changed.
    if (!img) {
        Log::Warning("LoadImage: " + err);
        return false;
    }
    if (!texture.Reinitialize(img->width, img->height, img->format)) return false;
    // The bytes go in after Reinitialize has set the matching size and format, and Apply follows
    // once they are in place.
    texture.rawData() = std::move(img->pixels);
    texture.Apply();
    return true;
}

std::vector<uint8_t> ImageConversion::EncodePNG(int width, int height, TextureFormat format,
                                                const uint8_t* pixels) {
    std::vector<uint8_t> out;
    if (!pixels || width < 1 || height < 1) return out;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    // RGB24 is read as 3 bytes a pixel, any other format as 4. Rows must be packed without
    // padding: width 5 in RGB24 makes a stride of -15, negative because the bottom row comes
    // first.
    image.format = format == TextureFormat::RGB24 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    png_alloc_size_t size = 0;
    // With a null buffer libpng only works out the encoded size; the second call writes into a
    // buffer of that size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, stride, nullptr)) {
        Log::Warning(std::string("EncodeToPNG: ") + image.message);
        return out;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, stride, nullptr)) {
        Log::Warning(std::string("EncodeToPNG: ") + image.message);
        out.clear();
        return out;
    }
    // size now holds the bytes actually written.
    out.resize(size);
    return out;
}

std::vector<uint8_t> ImageConversion::EncodeToPNG(const Texture2D& texture) {
    if (texture.destroyed()) return {};
    return EncodePNG(texture.width(), texture.height(), texture.format(),
                     texture.GetRawTextureData().data());
}

}  // namespace engine
