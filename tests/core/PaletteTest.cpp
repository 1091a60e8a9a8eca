// The palettes measured from their tables: digit contrast by the WCAG formula, and the distance
// of every pair of tile colours by CIEDE2000, seen with normal vision and through simulations of
// protanopia, deuteranopia and tritanopia.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/NodeColors.h"
#include "platform/engine/Engine.h"

namespace numerge::core {
namespace {

using Rgb = std::array<double, 3>;  // 0 to 1, gamma-encoded (sRGB)
using Mat = std::array<std::array<double, 3>, 3>;

// The parse result is dereferenced unchecked, so the string must be a valid colour.
Rgb Parse(const char* hex) {
    const platform::Color c = *platform::Color::Parse(hex);
    return {c.r / 255.0, c.g / 255.0, c.b / 255.0};
}

// Undoes the sRGB encoding: a straight line near black, a power curve above it. Luminance, the
// vision matrices and Lab all need linear light.
double ToLinear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double ToGamma(double v) {
    // Simulated colours can leave the displayable range: pure red under protanopia gets a blue of
    // -0.003882, which becomes 0 here.
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

// The weights add up to 1, so white has luminance 1 and black 0.
double Luminance(const Rgb& c) {
    return 0.2126 * ToLinear(c[0]) + 0.7152 * ToLinear(c[1]) + 0.0722 * ToLinear(c[2]);
}

// The lighter colour goes on top, so argument order does not matter. White against black gives
// 1.05 / 0.05 = 21.
double Contrast(const Rgb& a, const Rgb& b) {
    double la = Luminance(a), lb = Luminance(b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

// Dichromat vision at full severity (Machado, Oliveira and Fernandes 2009), on linear RGB.
const Mat kProtanopia = {
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
// As in the matrix above, each row adds up to about 1, so white and greys pass through nearly
// unchanged.
const Mat kDeuteranopia = {
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
const Mat kTritanopia = {
    {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};
// The identity lets normal vision take the same path as the simulations.
const Mat kNormal = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Row i of the matrix mixes the three linear inputs into output channel i. The result is encoded
// again because ToLab expects gamma-encoded input and linearises it itself.
Rgb Simulate(const Rgb& c, const Mat& m) {
    const Rgb l{ToLinear(c[0]), ToLinear(c[1]), ToLinear(c[2])};
    Rgb out{};
    for (int i = 0; i < 3; ++i) out[i] = ToGamma(m[i][0] * l[0] + m[i][1] * l[1] + m[i][2] * l[2]);
    return out;
}

struct Lab {
    double l, a, b;
};

Lab ToLab(const Rgb& c) {
    const double r = ToLinear(c[0]), g = ToLinear(c[1]), b = ToLinear(c[2]);
    // Dividing by the white point, here and for z, brings white to x = y = z = 1, hence L = 100
    // and a = b = 0.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    // The cube root gives way to a line for dark values. Both give 24/116 at the threshold, so
    // there is no jump.
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// CIEDE2000 (Sharma, Wu and Dalal 2005).
double DeltaE2000(const Lab& p, const Lab& q) {
    constexpr double kPi = 3.14159265358979323846;
    auto rad = [](double d) { return d * kPi / 180; };
    auto deg = [](double r) { return r * 180 / kPi; };
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b), cb = (c1 + c2) / 2;
    // Stretches the a axis for dull colours: g is 0.5 at zero mean chroma and falls towards 0 as
    // chroma grows.
    const double g = 0.5 * (1 - std::sqrt(std::pow(cb, 7) / (std::pow(cb, 7) + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    // Hue angle in degrees from 0 up to 360; a grey has no hue and gets 0.
    auto hue = [&](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    double dh = 0;
    // Takes the short way round the circle: from 350 to 10 the raw -340 becomes 20. If either
    // colour is grey the difference stays 0.
    if (c1p * c2p != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    const double dL = q.l - p.l, dC = c2p - c1p;
    // Turns the angle into a length comparable with dL and dC, so the same angle counts for more
    // between vivid colours.
    const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2));
    const double lbp = (p.l + q.l) / 2, cbp = (c1p + c2p) / 2;
    // With a grey, whose hue is 0, the plain sum is already the other colour's hue. Otherwise the
    // mean must lie on the short arc: 300 and 20 differ by 280 and add up to 320, so it is (320 +
    // 360) / 2 = 340, not 160.
    double hbp = h1 + h2;
    if (c1p * c2p != 0) {
        if (std::fabs(h1 - h2) <= 180)
            hbp = (h1 + h2) / 2;
        else
            hbp = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(rad(hbp - 30)) + 0.24 * std::cos(rad(2 * hbp)) +
                     0.32 * std::cos(rad(3 * hbp + 6)) - 0.20 * std::cos(rad(4 * hbp - 63));
    // Peaks at 30 degrees for a mean hue of 275, the blues, and fades quickly on both sides.
    // Through rt it ties chroma and hue differences together there.
    const double dTheta = 30 * std::exp(-std::pow((hbp - 275) / 25, 2));
    const double rc = 2 * std::sqrt(std::pow(cbp, 7) / (std::pow(cbp, 7) + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(lbp - 50, 2) / std::sqrt(20 + std::pow(lbp - 50, 2));
    // Differences count for less between vivid colours: at mean chroma 40, sc is 2.8, so a chroma
    // difference of 2.8 counts as 1.
    const double sc = 1 + 0.045 * cbp, sh = 1 + 0.015 * cbp * t;
    const double rt = -std::sin(rad(2 * dTheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) +
                     rt * (dC / sc) * (dH / sh));
}

// Smallest distance between two tile colours of a palette, seen through one vision.
double SmallestDistance(const PaletteTable& table, const Mat& vision, std::string& pair) {
    // Starts above any real distance, so the first pair replaces it. The inner loop starts at i +
    // 1 because a tile compared with itself would give 0. The closest pair goes out through the
    // last parameter for failure messages.
    double best = 1e9;
    for (size_t i = 0; i < table.tiles.size(); ++i)
        for (size_t j = i + 1; j < table.tiles.size(); ++j) {
            const double d = DeltaE2000(ToLab(Simulate(Parse(table.tiles[i]), vision)),
                                        ToLab(Simulate(Parse(table.tiles[j]), vision)));
            if (d < best) {
                best = d;
                pair = std::string(table.tiles[i]) + " / " + table.tiles[j];
            }
        }
    return best;
}

TEST(PaletteTest, TheMeasuresAgreeWithPublishedFigures) {
    // Pairs from the CIEDE2000 test data, and the WCAG extremes.
    EXPECT_NEAR(DeltaE2000({50, 2.6772, -79.7751}, {50, 0, -82.7485}), 2.0425, 1e-4);
    EXPECT_NEAR(DeltaE2000({60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}), 1.2644, 1e-4);
    // These are blues, so the rotation term takes part in the result.
    EXPECT_NEAR(DeltaE2000({22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}), 2.0373, 1e-4);
    EXPECT_NEAR(Contrast(Parse("#FFFFFF"), Parse("#000000")), 21.0, 1e-9);
    // A dichromat sees pure red and a dark olive close together; normal vision does not.
    const Rgb red = Parse("#FF0000"), olive = Parse("#8A7300");
    EXPECT_GT(DeltaE2000(ToLab(red), ToLab(olive)), 30);
    EXPECT_LT(DeltaE2000(ToLab(Simulate(red, kProtanopia)), ToLab(Simulate(olive, kProtanopia))), 10);
}

TEST(PaletteTest, EveryDigitReadsOnItsTile) {
    struct Case {
        Palette palette;
        double least;  // WCAG AA for text; the high-contrast palette meets AAA
    } cases[] = {{Palette::Default, 4.5}, {Palette::Colorblind, 4.5}, {Palette::Contrast, 7.0}};
    for (const Case& c : cases) {
        // Digit i is measured against tile i, so the two tables must stay in the same order.
        const PaletteTable& table = PaletteTableOf(c.palette);
        for (size_t i = 0; i < table.tiles.size(); ++i)
            EXPECT_GE(Contrast(Parse(table.tiles[i]), Parse(table.digits[i])), c.least)
                << PaletteName(c.palette) << ": " << table.digits[i] << " on " << table.tiles[i];
    }
}

// Hue in degrees of CIELCh(ab).
double Hue(const char* hex) {
    const Lab l = ToLab(Parse(hex));
    const double h = std::atan2(l.b, l.a) * 180 / 3.14159265358979323846;
    return h < 0 ? h + 360 : h;
}

TEST(PaletteTest, TheDefaultPaletteKeepsTheGamesHuesWithEveryPairOfTilesApart) {
    // The game's own colours, of which the oranges stood 4.6 apart (tiles 1 and 3): the default
    // palette keeps every hue within 10 degrees and changes only the two that stood too close.
    const std::array<const char*, 9> game = {"#F94144", "#F3722C", "#F8961E", "#F9844A", "#F9C74F",
                                             "#90BE6D", "#43AA8B", "#4D908E", "#8E7DBE"};
    const PaletteTable& table = PaletteTableOf(Palette::Default);
    int changed = 0;
    for (size_t i = 0; i < game.size(); ++i) {
        const double d = std::fabs(Hue(table.tiles[i]) - Hue(game[i]));
        EXPECT_LE(std::min(d, 360 - d), 10) << table.tiles[i] << " for " << game[i];
        changed += std::string(table.tiles[i]) != game[i];
    }
    EXPECT_EQ(changed, 2);
    std::string pair;
    EXPECT_LT(DeltaE2000(ToLab(Parse(game[1])), ToLab(Parse(game[3]))), 5);  // why they were changed
    // Every pair of tiles in use (all nine: values 1 to 8 and the negative queue numbers) at 10 or
    // more with normal vision; the closest pair measures 11.5.
    const double closest = SmallestDistance(table, kNormal, pair);
    EXPECT_GE(closest, 10) << pair;
    EXPECT_NEAR(closest, 11.5, 0.1) << pair;
    // The figures under the dichromat simulations, for the record (the colour-blind palette is the
    // one made for them): no pair falls together completely.
    EXPECT_GT(SmallestDistance(table, kDeuteranopia, pair), 2) << pair;
}

TEST(PaletteTest, ColourBlindTilesStayApartInEveryVision) {
    struct Vision {
        const char* name;
        const Mat* m;
    } visions[] = {
        {"normal", &kNormal},
        {"protanopia", &kProtanopia},
        {"deuteranopia", &kDeuteranopia},
        {"tritanopia", &kTritanopia},
    };
    for (const Vision& v : visions) {
        std::string pair;
        EXPECT_GE(SmallestDistance(PaletteTableOf(Palette::Colorblind), *v.m, pair), 10)
            << v.name << ": " << pair;
    }
    // The high-contrast palette is held to this distance for normal vision alone.
    std::string pair;
    EXPECT_GE(SmallestDistance(PaletteTableOf(Palette::Contrast), kNormal, pair), 10) << pair;
}

TEST(PaletteTest, NamesAndTheCurrentPalette) {
    for (Palette p : kPalettes) EXPECT_EQ(PaletteFromName(PaletteName(p)), p);
    EXPECT_EQ(PaletteFromName("ColorBlind"), Palette::Colorblind);
    EXPECT_EQ(PaletteFromName("rainbow"), std::nullopt);
    EXPECT_EQ(PaletteFromName(""), std::nullopt);
    SetCurrentPalette(Palette::Contrast);
    EXPECT_STREQ(NodeColorHex(9), PaletteTableOf(Palette::Contrast).tiles[1]);
    EXPECT_EQ(NodeDigitColor(-3), *platform::Color::Parse(PaletteTableOf(Palette::Contrast).digits[8]));
    platform::ProcessReset::RunAll();  // a new process starts on the default palette
    EXPECT_EQ(CurrentPalette(), Palette::Default);
    EXPECT_STREQ(NodeColorHex(9), "#E97015");
}

}  // namespace
}  // namespace numerge::core
