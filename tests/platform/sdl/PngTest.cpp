// The game's pictures as PNG files: what is written reads back pixel for pixel, every colour type
// comes in as straight RGBA, and a missing or damaged file is refused with a reason; the window icon
// that cannot be read is reported once and the window opens all the same.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SdlFixture.h"
#include "platform/sdl/Png.h"
#include "platform/services/Log.h"

#include <zlib.h>

namespace numerge::platform::sdl::testing {
namespace {

// A 2 x 2 picture of 4-bit palette entries (red, green, blue, white) with a transparency chunk making
// green half and blue fully transparent.
const unsigned char kPalette[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x04, 0x03, 0x00, 0x00, 0x00, 0x80, 0x98, 0x10,
    0x17, 0x00, 0x00, 0x00, 0x0c, 0x50, 0x4c, 0x54, 0x45, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00,
    0x00, 0xff, 0xff, 0xff, 0xff, 0xfb, 0x00, 0x60, 0xf6, 0x00, 0x00, 0x00, 0x03, 0x74, 0x52, 0x4e,
    0x53, 0xff, 0x80, 0x00, 0x7f, 0x6d, 0x68, 0x78, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54,
    0x78, 0x9c, 0x63, 0x60, 0x64, 0x50, 0x06, 0x00, 0x00, 0x2a, 0x00, 0x25, 0x02, 0xb7, 0xff, 0xdb,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
// A 2 x 1 picture of 16-bit grey with alpha: (0x1234, opaque) and (0xABCD, alpha 0x8000).
const unsigned char kGrey16[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49,
                                 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x10, 0x04,
                                 0x00, 0x00, 0x00, 0x0e, 0xbb, 0x6b, 0x42, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44,
                                 0x41, 0x54, 0x78, 0x9c, 0x63, 0x10, 0x32, 0xf9, 0xff, 0x7f, 0xf5, 0xd9, 0x06,
                                 0x06, 0x00, 0x13, 0x0d, 0x04, 0x3d, 0x7e, 0xab, 0x52, 0xc6, 0x00, 0x00, 0x00,
                                 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Works with real files in the test's assets folder: a test puts bytes or a picture there, loads
// it with LoadPng and compares the pixels or the reason given.
class PngTest : public SdlTest {
protected:
    std::string File(const std::string& name) { return (AssetsFolder() / name).string(); }
    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed out for reading. Binary mode keeps newline bytes as they are.
        std::ofstream(File(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return File(name);
    }
    // The loaded picture's pixels as R, G, B, A bytes, row after row.
    static std::vector<unsigned char> Bytes(SDL_Surface* s) {
        std::vector<unsigned char> out;
        for (int y = 0; y < s->h; ++y) {
            // Rows are found by pitch, which may be more than w * 4, and only the w * 4 bytes of
            // pixels are copied, so padding stays out of the comparison. The surface must have 4
            // bytes a pixel in R, G, B, A order.
            const auto* row = static_cast<const unsigned char*>(s->pixels) + y * s->pitch;
            out.insert(out.end(), row, row + s->w * 4);
        }
        return out;
    }
};

TEST_F(PngTest, AWrittenPictureReadsBackPixelForPixel) {
    // Both surface kinds the game writes: with alpha (the screenshot) and without.
    for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 32, format);
        ASSERT_TRUE(s);
        std::vector<unsigned char> want;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                // Each channel follows its own formula, so swapped channels, rows or columns would
                // show, and the values (r up to 167, g to 181, b to 240, a down to 55) fit a byte
                // without wrapping. Pixel x = 2, y = 1 is 87, 91, 60, 155.
                const Uint8 r = static_cast<Uint8>(40 * x + 7), g = static_cast<Uint8>(90 * y + 1),
                            b = static_cast<Uint8>(x * y * 30), a = static_cast<Uint8>(255 - 50 * x);
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
                    SDL_MapRGBA(s->format, r, g, b, a);
                // Without an alpha channel the value of a is lost, so the picture must read back
                // as opaque.
                want.insert(want.end(), {r, g, b, format == SDL_PIXELFORMAT_RGB888 ? Uint8{255} : a});
            }
        std::string why;
        ASSERT_TRUE(SavePng(s, File("round.png"), why)) << why;
        SDL_FreeSurface(s);
        SDL_Surface* back = LoadPng(File("round.png"), why);
        ASSERT_TRUE(back) << why;
        // RGBA32 means the bytes in memory are R, G, B, A on any machine, which Bytes relies on.
        EXPECT_EQ(back->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
        EXPECT_EQ(back->w, 5);
        EXPECT_EQ(back->h, 3);
        EXPECT_EQ(Bytes(back), want);
        SDL_FreeSurface(back);
    }
}

// Straight means that colour is not multiplied by alpha: the half transparent green is expected as
// 0, 255, 0, 128, and the fully transparent blue keeps its 255. Of 16-bit channels the high byte
// is expected, so 0xABCD becomes 0xAB.
TEST_F(PngTest, PalettesGreyAndDeepChannelsComeInAsStraightRgba) {
    struct Case {
        const char* name;
        std::vector<unsigned char> file;
        int w, h;
        std::vector<unsigned char> want;
    } cases[] = {
        {"palette",
         {std::begin(kPalette), std::end(kPalette)},
         2,
         2,
         {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 255, 255, 255, 255}},
        {"grey16",
         {std::begin(kGrey16), std::end(kGrey16)},
         2,
         1,
         {0x12, 0x12, 0x12, 0xFF, 0xAB, 0xAB, 0xAB, 0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        SDL_Surface* s = LoadPng(Write(std::string(c.name) + ".png", c.file), why);
        ASSERT_TRUE(s) << why;
        EXPECT_EQ(s->w, c.w);
        EXPECT_EQ(s->h, c.h);
        EXPECT_EQ(Bytes(s), c.want);
        SDL_FreeSurface(s);
    }
}

TEST_F(PngTest, AMissingOrDamagedFileIsRefusedWithAReason) {
    const std::vector<unsigned char> good(std::begin(kPalette), std::end(kPalette));
    std::vector<unsigned char> badCrc = good;
    // XOR with 0xFF changes the byte whatever its value was.
    badCrc[90] ^= 0xFF;  // inside the picture data
    // A folder can carry a .png name too, and must be refused with a reason like any unreadable
    // file.
    std::filesystem::create_directories(File("folder.png"));
    // A header that claims 5000 x 5000 pixels, and the start of picture data that ends at once.
    std::vector<unsigned char> huge = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Appends one PNG chunk: the data's length in four bytes, high byte first, the four-letter
    // type, the data and a checksum. The 13 data bytes of IHDR give the length 0, 0, 0, 13.
    auto chunk = [&huge](const char* type, std::vector<unsigned char> data) {
        const auto size = static_cast<uLong>(data.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            huge.push_back(static_cast<unsigned char>(size >> shift));
        // The checksum covers the type and the data but not the length, so it starts here and runs
        // over 4 + size bytes.
        const size_t start = huge.size();
        huge.insert(huge.end(), type, type + 4);
        huge.insert(huge.end(), data.begin(), data.end());
        const uLong crc = crc32(0, huge.data() + start, static_cast<uInt>(4 + size));
        for (int shift = 24; shift >= 0; shift -= 8) huge.push_back(static_cast<unsigned char>(crc >> shift));
    };
    // Width and height are 0x1388 = 5000 each, above the limit of 4096. The checksum is right, so
    // the header cannot be refused as damaged before its size is looked at.
    chunk("IHDR", {0, 0, 0x13, 0x88, 0, 0, 0x13, 0x88, 8, 6, 0, 0, 0});
    chunk("IDAT", {0x78, 0x9C});
    struct Case {
        const char* name;
        std::string path;
        const char* reason;  // a part of the reason, or empty for any
    } cases[] = {
        {"missing", File("none.png"), "No such file"},
        {"a folder", File("folder.png"), ""},
        {"empty", Write("empty.png", {}), "not a PNG"},
        {"text", Write("text.png", {'h', 'e', 'l', 'l', 'o', ' ', 'p', 'n', 'g', '\n'}), "not a PNG"},
        {"header only", Write("header.png", {good.begin(), good.begin() + 20}), ""},
        {"cut in the data", Write("cut.png", {good.begin(), good.begin() + 88}), ""},
        {"damaged data", Write("crc.png", badCrc), ""},
        {"too large", Write("huge.png", huge), "5000x5000 pixels, more than 4096 on a side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        SDL_Surface* s = LoadPng(c.path, why);
        EXPECT_FALSE(s);
        // Reached only if a bad file loads after all; freeing it lets the remaining cases go on
        // without a leak.
        if (s) SDL_FreeSurface(s);
        EXPECT_FALSE(why.empty());
        // An empty string is found at position 0, so cases with an empty reason pass here with any
        // text; the check before this one still asks for some.
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    // A file that cannot be written says why.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    std::string why;
    // The parent folders do not exist, and saving is expected to fail rather than create them.
    EXPECT_FALSE(SavePng(s, File("no/such/folder/shot.png"), why));
    EXPECT_NE(why.find("No such file"), std::string::npos) << why;
    SDL_FreeSurface(s);
}

TEST_F(PngTest, AWindowIconThatCannotBeReadIsReportedOnceAndTheWindowOpens) {
    const std::string good = Write("icon.png", {std::begin(kPalette), std::end(kPalette)});
    const std::string damaged = Write("damaged.png", {std::begin(kPalette), std::begin(kPalette) + 60});
    for (const std::string& icon : {good, damaged}) {
        SCOPED_TRACE(icon);
        // A fresh capture for each icon, so the counts do not add up over the two passes.
        LogCapture log;
        WindowOptions wo;
        wo.width = 300;
        wo.height = 400;
        wo.hidden = true;
        wo.iconPath = icon;
        std::string error;
        auto d = Display::OpenWindow(wo, error);
        EXPECT_TRUE(d) << error;
        // The good icon must bring no warning at all, which ties the single warning of the other
        // pass to the damaged icon.
        EXPECT_EQ(log.Count(LogLevel::Warning), icon == good ? 0 : 1);
        EXPECT_EQ(log.Contains(LogLevel::Warning, "damaged.png"), icon == damaged);
    }
}

}  // namespace
}  // namespace numerge::platform::sdl::testing
