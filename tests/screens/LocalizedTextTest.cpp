// The two text components: LangText sets its text once, LocalizeText on every activation.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/UIManager.h"
#include "platform/headless/Harness.h"
#include "screens/LangText.h"
#include "screens/LocalizeText.h"

namespace numerge::screens::testing {
namespace {

TEST(LocalizedTextTest, LangTextSetsOnceAndLocalizeTextOnEveryActivation) {
    platform::Harness harness;
    std::string language = "en";
    // The lambda holds language by reference, so the later change to "fr" reaches the next lookup
    // without a new SetLocalizer call. The prefix in each text shows which language was in force
    // when it was set.
    platform::UIManager::SetLocalizer([&](const std::string& key) { return language + ":" + key; });
    platform::Node a("a"), b("b"), bare("bare");
    a.AddText();
    b.AddText();

    LangText once(&a, "Start.Play");
    LocalizeText each(&b, "Start.Play");
    once.Start();
    each.OnEnable();
    EXPECT_EQ(a.GetText(), "en:Start.Play");
    EXPECT_EQ(b.GetText(), "en:Start.Play");

    language = "fr";
    // This second Start must leave "en:Start.Play" in place although the localizer now answers in
    // "fr".
    once.Start();
    each.OnEnable();
    EXPECT_EQ(a.GetText(), "en:Start.Play");
    EXPECT_EQ(b.GetText(), "fr:Start.Play");

    // The node bare never got AddText, and the constructor itself throws, before any OnEnable.
    EXPECT_THROW(LocalizeText(&bare, "x"), platform::FormError);
}

}  // namespace
}  // namespace numerge::screens::testing
