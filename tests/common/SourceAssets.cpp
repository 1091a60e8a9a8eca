// The test programs, benchmarks and fuzz targets play with the assets of the source tree: this
// object, linked into each of them and never into the shipped programs (whose builds must not hold
// the path they were built at), makes them the default before main runs.
#include "platform/headless/Harness.h"
#include "platform/services/Assets.h"

namespace {
const bool g_sourceAssets = [] {
    numerge::platform::Assets::SetRoot(NUMERGE_SOURCE_ASSETS_DIR);
    numerge::platform::Harness::SetDefaultAssets(NUMERGE_SOURCE_ASSETS_DIR);
    return true;
}();
}  // namespace
