/*
 * Decodes PNG files into RGBA surfaces and encodes surfaces as 8-bit PNG, with libpng doing the
 * format work. Each public function fills a PngJob, which carries the file, the libpng structs and
 * the row pointers through the helper steps and the error callback. Loading checks the signature,
 * reads the header, creates the surface, then decodes straight into its pixels; saving converts
 * the surface first and writes from the copy. The public functions own and release every resource,
 * while the helpers only report success or failure.
 */
#include "platform/sdl/Png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace numerge::platform::sdl {

namespace {

// No picture of the game comes near this (the window icon is 256 on a side). The pixels are made
// before the picture data is read, so a damaged header must not be able to ask for a gigabyte.
constexpr png_uint_32 kMaxSide = 4096;

// What one read or write shares with libpng's callbacks. libpng leaves a failing call by longjmp,
// so the steps that call it (ReadHeader, ReadRows, WriteAll) hold no C++ object of their own and
// reach everything through this.
struct PngJob {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    // The PNG colour type: taken from the header when loading, chosen by SavePng when writing.
    int colour = 0;
    png_bytepp rows = nullptr;
    char message[256] = "";
};

// Copies the text into the job, cut to 255 characters, because the jump abandons the frames that
// raised it. libpng requires that an error handler does not return.
void OnError(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {
    // A picture that reads (an odd colour profile, an unknown chunk) is used as it is.
}

// The header, and the picture's expansion to 8-bit RGBA: palettes and grey to RGB, transparency
// chunks to alpha, 16-bit channels cut to 8, opaque pictures given full alpha.
bool ReadHeader(PngJob* job) {
    // Each step sets its own jump target, since one set in a function that has already returned
    // must not be jumped to.
    if (setjmp(png_jmpbuf(job->png))) return false;
    png_init_io(job->png, job->file);
    // LoadPng has already consumed the 8 signature bytes, so libpng must start at the first chunk.
    png_set_sig_bytes(job->png, 8);
    png_read_info(job->png, job->info);
    int depth = 0, interlace = 0;
    png_get_IHDR(job->png, job->info, &job->width, &job->height, &depth, &job->colour, &interlace, nullptr,
                 nullptr);
    const bool transparency = png_get_valid(job->png, job->info, PNG_INFO_tRNS) != 0;
    if (job->colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(job->png);
    if (job->colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(job->png);
    if (transparency) png_set_tRNS_to_alpha(job->png);
    if (depth == 16) png_set_strip_16(job->png);
    if (job->colour == PNG_COLOR_TYPE_GRAY || job->colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(job->png);
    // Alpha can come from the colour type or from a transparency chunk. Only a picture with
    // neither gets a filler byte, so an opaque palette picture also ends at four bytes a pixel.
    if ((job->colour & PNG_COLOR_MASK_ALPHA) == 0 && !transparency)
        png_set_filler(job->png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(job->png);
    // Applies the transformations chosen above to the row size, so it has to follow them and
    // precede the check below.
    png_read_update_info(job->png, job->info);
    // The rows are later decoded into a surface of four bytes a pixel: a width of 256 must give
    // 1024 bytes. A mismatch jumps back to the setjmp above and returns false.
    if (png_get_rowbytes(job->png, job->info) != static_cast<png_size_t>(job->width) * 4)
        png_error(job->png, "unexpected row layout");
    return true;
}

bool ReadRows(PngJob* job) {
    if (setjmp(png_jmpbuf(job->png))) return false;
    // Reads the whole picture, including all passes of an interlaced one, into the rows LoadPng
    // pointed at the surface.
    png_read_image(job->png, job->rows);
    return true;
}

bool WriteAll(PngJob* job) {
    if (setjmp(png_jmpbuf(job->png))) return false;
    png_init_io(job->png, job->file);
    png_set_IHDR(job->png, job->info, job->width, job->height, 8, job->colour, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(job->png, job->info);
    png_write_image(job->png, job->rows);
    png_write_end(job->png, nullptr);
    return true;
}

std::string Reason(const PngJob& job) {
    return job.message[0] ? job.message : "libpng error";
}

}  // namespace

SDL_Surface* LoadPng(const std::string& path, std::string& error) {
    PngJob job;
    job.file = std::fopen(path.c_str(), "rb");
    if (!job.file) {
        error = std::strerror(errno);
        return nullptr;
    }
    png_byte signature[8] = {};
    const size_t got = std::fread(signature, 1, sizeof signature, job.file);
    if (got != sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0) {
        // A short read is either an I/O error or simply a small file; ferror tells them apart. The
        // reason is taken before fclose, which may change errno.
        error = std::ferror(job.file) ? std::strerror(errno) : "not a PNG picture";
        std::fclose(job.file);
        return nullptr;
    }
    SDL_Surface* surface = nullptr;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnError, OnWarning);
    if (job.png) job.info = png_create_info_struct(job.png);
    if (!job.png || !job.info) {
        error = "out of memory";
    } else if (!ReadHeader(&job)) {
        error = Reason(job);
    } else if (job.width == 0 || job.height == 0 || job.width > kMaxSide || job.height > kMaxSide) {
        error = "the picture is " + std::to_string(job.width) + "x" + std::to_string(job.height) +
                " pixels, more than " + std::to_string(kMaxSide) + " on a side";
    } else {
        surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(job.width), static_cast<int>(job.height),
                                                 32, SDL_PIXELFORMAT_RGBA32);
        if (!surface) {
            error = SDL_GetError();
        } else {
            std::vector<png_bytep> rows(job.height);
            // Steps by pitch, not by width times four, because a surface row may be padded.
            for (png_uint_32 y = 0; y < job.height; ++y)
                rows[y] = static_cast<png_bytep>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
            job.rows = rows.data();
            if (!ReadRows(&job)) {
                error = Reason(job);
                // A picture that fails partway is dropped, so the caller never gets half-decoded
                // pixels.
                SDL_FreeSurface(surface);
                surface = nullptr;
            }
        }
    }
    // Every path past the signature check ends here. Structs that were not created are passed as
    // null.
    png_destroy_read_struct(job.png ? &job.png : nullptr, job.info ? &job.info : nullptr, nullptr);
    std::fclose(job.file);
    return surface;
}

bool SavePng(SDL_Surface* surface, const std::string& path, std::string& error) {
    if (!surface || surface->w <= 0 || surface->h <= 0) {
        error = "nothing to save: the picture is empty";
        return false;
    }
    const bool alpha = surface->format->Amask != 0;
    // The conversion yields a separate surface with bytes in the order libpng expects, leaving the
    // caller's untouched; it is freed at the end.
    SDL_Surface* bytes =
        SDL_ConvertSurfaceFormat(surface, alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24, 0);
    if (!bytes) {
        error = SDL_GetError();
        return false;
    }
    PngJob job;
    job.width = static_cast<png_uint_32>(bytes->w);
    job.height = static_cast<png_uint_32>(bytes->h);
    job.colour = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    std::vector<png_bytep> rows(job.height);
    for (png_uint_32 y = 0; y < job.height; ++y)
        rows[y] = static_cast<png_bytep>(bytes->pixels) + static_cast<size_t>(y) * bytes->pitch;
    job.rows = rows.data();
    bool ok = false;
    job.file = std::fopen(path.c_str(), "wb");
    if (!job.file) {
        error = std::strerror(errno);
    } else {
        job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, OnError, OnWarning);
        if (job.png) job.info = png_create_info_struct(job.png);
        if (!job.png || !job.info) {
            error = "out of memory";
        } else if (!WriteAll(&job)) {
            error = Reason(job);
        } else {
            ok = true;
        }
        png_destroy_write_struct(job.png ? &job.png : nullptr, job.info ? &job.info : nullptr);
        // Closing flushes buffered data, so a full disk may show only here. The file is closed
        // either way, but an earlier error keeps its message.
        if (std::fclose(job.file) != 0 && ok) {
            error = std::strerror(errno);
            ok = false;
        }
    }
    SDL_FreeSurface(bytes);
    return ok;
}

}  // namespace numerge::platform::sdl
