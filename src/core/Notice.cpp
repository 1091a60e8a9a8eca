#include "core/Notice.h"

#include "core/Texts.h"

namespace numerge::core {

namespace {
NoticeShower& Shower() {
    // The way of showing belongs to the code, not to a process: it outlives a simulated restart.
    static NoticeShower* shower = new NoticeShower;
    return *shower;
}
}  // namespace

void SetNoticeShower(NoticeShower shower) {
    Shower() = std::move(shower);
}

void ShowNotice(const std::string& key, const std::vector<std::string>& args) {
    if (Shower()) Shower()(Localized(key, args));
}

}  // namespace numerge::core
