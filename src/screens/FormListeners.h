#pragma once
// The message listeners a form adds when it opens and removes when it closes. Removing is skipped for
// a name the messenger no longer knows: its table was emptied under the open form (a new process in
// tests and replays), so there is nothing left to remove.
#include <string>
#include <utility>
#include <vector>

#include "util/Messenger.h"

namespace numerge::screens {

class FormListeners {
public:
    void Add(const std::string& name, const util::Action<>& handler) {
        util::Messenger<>::AddListener(name, handler);
        m_added.emplace_back(name, handler);
    }
    void RemoveAll() {
        auto added = std::move(m_added);
        m_added.clear();
        for (const auto& [name, handler] : added)
            if (util::MessengerInternal::HasEntry(name)) util::Messenger<>::RemoveListener(name, handler);
    }
    bool Empty() const { return m_added.empty(); }

private:
    std::vector<std::pair<std::string, util::Action<>>> m_added;
};

}  // namespace numerge::screens
