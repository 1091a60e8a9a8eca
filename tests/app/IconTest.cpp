// The desktop icons: at every size the 3 x 3 board sits in the middle of its tile, the same margin
// on every side.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/Png.h"

namespace numerge::app::testing {
namespace {

TEST(IconTest, TheBoardIsCentredOnItsTileAtEverySize) {
    for (int size : {48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        const std::string path = std::string(NUMERGE_TESTS_DIR) + "/../app/data/icons/" +
                                 std::to_string(size) + "x" + std::to_string(size) + "/numerge.png";
        std::string why;
        SDL_Surface* icon = platform::sdl::LoadPng(path, why);
        ASSERT_TRUE(icon) << why;
        auto at = [&](int x, int y) {
            const auto* p = static_cast<const Uint8*>(icon->pixels) + y * icon->pitch + x * 4;
            return std::array<int, 4>{p[0], p[1], p[2], p[3]};
        };
        // Through the middle row and column: where the tile begins and ends, and where the cells
        // (anything brighter than the dark tile) begin and end.
        auto margins = [&](bool across) {
            int tileFrom = -1, tileTo = -1, cellFrom = -1, cellTo = -1;
            for (int i = 0; i < size; ++i) {
                const auto c = across ? at(i, size / 2) : at(size / 2, i);
                if (c[3] < 128) continue;
                if (tileFrom < 0) tileFrom = i;
                tileTo = i;
                if (c[0] + c[1] + c[2] > 3 * 110) {
                    if (cellFrom < 0) cellFrom = i;
                    cellTo = i;
                }
            }
            return std::pair{cellFrom - tileFrom, tileTo - cellTo};
        };
        for (bool across : {true, false}) {
            const auto [before, after] = margins(across);
            EXPECT_GT(before, 0);
            EXPECT_NEAR(before, after, 1 + size / 128) << (across ? "left and right" : "top and bottom");
        }
        SDL_FreeSurface(icon);
    }
}

}  // namespace
}  // namespace numerge::app::testing
