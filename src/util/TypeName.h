#pragma once
// Readable type names for messages about handler signatures ("Action<GameStateEnum>", "Func<int>").
// Specialise TypeName<T> for a type whose fallback spelling reads badly.
#include <string>
#include <typeinfo>

namespace numerge::util {

// The compiler's type name made readable (demangled where the toolchain supports it).
std::string ReadableTypeName(const std::type_info& type);

template <class T>
struct TypeName {
    static std::string Get() { return ReadableTypeName(typeid(T)); }
};

template <class T>
struct TypeName<const T> {
    static std::string Get() { return "const " + TypeName<T>::Get(); }
};
template <class T>
struct TypeName<T&> {
    static std::string Get() { return TypeName<T>::Get() + "&"; }
};
template <class T>
struct TypeName<T&&> {
    static std::string Get() { return TypeName<T>::Get() + "&&"; }
};

#define NUMERGE_UTIL_TYPE_NAME(T, text)             \
    template <>                                     \
    struct TypeName<T> {                            \
        static std::string Get() { return (text); } \
    }

NUMERGE_UTIL_TYPE_NAME(void, "void");
NUMERGE_UTIL_TYPE_NAME(bool, "bool");
NUMERGE_UTIL_TYPE_NAME(char, "char");
NUMERGE_UTIL_TYPE_NAME(int, "int");
NUMERGE_UTIL_TYPE_NAME(unsigned, "uint");
NUMERGE_UTIL_TYPE_NAME(long, "long");
NUMERGE_UTIL_TYPE_NAME(long long, "long long");
NUMERGE_UTIL_TYPE_NAME(float, "float");
NUMERGE_UTIL_TYPE_NAME(double, "double");
NUMERGE_UTIL_TYPE_NAME(std::string, "string");

#undef NUMERGE_UTIL_TYPE_NAME

// "A, B, C" for a list of types; empty for none.
template <class... Ts>
std::string TypeNameList() {
    std::string out;
    ((out += (out.empty() ? "" : ", ") + TypeName<Ts>::Get()), ...);
    return out;
}

}  // namespace numerge::util
