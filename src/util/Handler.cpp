/*
 * Builds handler identities and compares them, so that a newly made handler can match one stored
 * earlier while an anonymous one matches only its own copies.
 */
#include "util/Handler.h"

namespace numerge::util {

HandlerIdentity HandlerIdentity::Named(const void* receiver, std::string op) {
    HandlerIdentity id;
    id.m_kind = Kind::Named;
    id.m_receiver = receiver;
    id.m_op = std::move(op);
    return id;
}

HandlerIdentity HandlerIdentity::Unique() {
    HandlerIdentity id;
    id.m_kind = Kind::Unique;
    id.m_ptr = std::make_shared<const char>('\0');
    return id;
}

bool HandlerIdentity::operator==(const HandlerIdentity& other) const {
    if (m_kind != other.m_kind || m_receiver != other.m_receiver) return false;
    switch (m_kind) {
        case Kind::None:
            return true;
        case Kind::Named:
            return m_op == other.m_op;
        case Kind::Unique:
            return m_ptr == other.m_ptr;
        case Kind::Pointer:
            // The types must agree first, because m_ptrEqual casts both pointers to the type it
            // was made for.
            return *m_ptrType == *other.m_ptrType && m_ptrEqual(m_ptr.get(), other.m_ptr.get());
    }
    return false;
}

}  // namespace numerge::util
