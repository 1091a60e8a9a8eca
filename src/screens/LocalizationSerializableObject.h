#pragma once
// One language block of a dictionary file: the language it is for and its entries (key -> text) in
// file order. A key written twice in a block is kept twice, so the load can refuse it.
#include <string>
#include <utility>
#include <vector>

namespace numerge::screens {

struct LocalizationSerializableObject {
    std::string language;
    std::vector<std::pair<std::string, std::string>> dic;
};

}  // namespace numerge::screens
