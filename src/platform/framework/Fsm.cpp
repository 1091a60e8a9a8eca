/*
 * Turns a mangled type name into a readable one without its namespaces, falling back to the raw
 * name when demangling fails.
 */
#include "platform/framework/Fsm.h"

#include <cxxabi.h>

#include <cstdlib>

namespace numerge::platform {

std::string ShortTypeName(const char* mangledName) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangledName, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangledName;
    // The demangler allocates with malloc; freeing null is harmless.
    std::free(demangled);
    // Drop namespaces but keep template arguments intact.
    size_t depth = 0, cut = 0;
    // For "a::B<c::D>" cut stops at 3, giving "B<c::D>".
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>' && depth) --depth;
        if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') cut = i + 2;
    }
    return name.substr(cut);
}

}  // namespace numerge::platform
