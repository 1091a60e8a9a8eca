#pragma once
// The error of a saved text that is not a well-formed record of its format (the game record, the
// preference file).
#include <stdexcept>

namespace numerge::persistence {

class SaveFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace numerge::persistence
