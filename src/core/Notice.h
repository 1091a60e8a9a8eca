#pragma once
// A short note to the player from the puzzle ("No scoring move", a prop that is used up). The
// screens show it as a toast; the puzzle only names the dictionary text and its places.
#include <functional>
#include <string>
#include <vector>

namespace numerge::core {

using NoticeShower = std::function<void(const std::string& text)>;
// The screens install how a note is shown (nothing is shown before).
void SetNoticeShower(NoticeShower shower);
// The text of `key`, its places filled, shown as a note.
void ShowNotice(const std::string& key, const std::vector<std::string>& args = {});

}  // namespace numerge::core
