// Every label of every form, in every language, measured with the bundled font against its box:
// it fits (shrunk if need be), and its lines break only between words (between characters in
// Chinese and Japanese), never inside a Latin word.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "SdlFixture.h"
#include "platform/engine/TextFit.h"
#include "platform/sdl/TextCache.h"

namespace numerge::platform::sdl::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Measures the texts of the UI layouts with a real font and checks how they are fitted into their
// boxes. The layout files are walked into a flat list of labels, each with a dictionary key, a box
// and a font size. For each language the key is looked up, a TextCache fits the text, and the
// resulting lines are compared with the source text. Two further tests look at buttons with count
// badges and at a few fixed words. These names double as folder names, so they must match the
// assets.
const char* const kLanguages[] = {
    "English", "French", "German", "Japanese", "Korean", "ChineseSimplified", "ChineseTraditional"};

// A file that cannot be opened leaves the text empty, and parsing that throws, so a missing asset
// fails the test instead of passing as empty data.
json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return json::parse(s.str());
}

// Only blocks whose own language field matches are merged; if a key comes twice, the later entry
// wins.
std::map<std::string, std::string> Dictionary(const std::string& language) {
    std::map<std::string, std::string> out;
    const json blocks = ReadJson(fs::path(NUMERGE_SOURCE_ASSETS_DIR) / "Pellago/Localization" / language /
                                 "Dictionaries/Default.json");
    for (const auto& block : blocks)
        if (block.at("language") == language)
            for (const auto& [k, v] : block.at("dic").items()) out[k] = v.get<std::string>();
    return out;
}

// One text in one box; a node that may show several texts gives one of these for each.
struct Label {
    std::string form, node, key;
    int size = 0, width = 0, height = 0;
    bool bold = false;
};

// Texts the game sets in code from a dictionary entry: the node and each entry it may show.
const std::multimap<std::string, std::string> kCodeTexts = {{"txt_level", "PlayUI.Level"},
                                                            {"txt_reason", "Fail.Reason.Time"},
                                                            {"txt_reason", "Fail.Reason.Queue"},
                                                            {"txt_result", "Fail.Final"}};

// Walks a layout node and its children, adding a label for each text. Entries in kCodeTexts take
// the place of the layout's key: txt_reason gives two labels, one for each reason. A node with no
// key in either place gives none, though its children are still visited. A node that gives a label
// must have a size of two numbers.
void Collect(const std::string& form, const json& node, std::vector<Label>& out) {
    const std::string name = node.value("name", "");
    std::vector<std::string> keys;
    if (node.contains("text")) {
        for (auto [it, end] = kCodeTexts.equal_range(name); it != end; ++it) keys.push_back(it->second);
        if (keys.empty() && node["text"].contains("key"))
            keys.push_back(node["text"]["key"].get<std::string>());
    }
    for (const std::string& key : keys) {
        const json& t = node["text"];
        Label l;
        l.form = form;
        l.node = name;
        l.key = key;
        l.size = t.value("size", 32);
        l.bold = t.value("bold", false);
        l.width = node["size"][0];
        l.height = node["size"][1];
        out.push_back(l);
    }
    if (node.contains("children"))
        for (const auto& c : node["children"]) Collect(form, c, out);
}

std::vector<Label> AllLabels() {
    std::vector<Label> out;
    for (const auto& entry : fs::directory_iterator(fs::path(NUMERGE_SOURCE_ASSETS_DIR) / "Pellago/UI"))
        if (entry.path().extension() == ".json")
            Collect(entry.path().stem().string(), ReadJson(entry.path()), out);
    return out;
}

// The first code point of a UTF-8 text, and the last.
char32_t Decode(std::string_view s, bool last) {
    size_t i = 0;
    if (last) {
        // Steps back from the last byte over continuation bytes (10xxxxxx) to the lead byte. The
        // text must not be empty, or size() - 1 would wrap round.
        i = s.size() - 1;
        while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    }
    const auto b = static_cast<unsigned char>(s[i]);
    const int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
    // The mask drops the lead byte's length bits, then each following byte adds six bits. For マ,
    // bytes E3 83 9E: E3 & 0F = 3, then 3 << 6 | 03 = C3, then C3 << 6 | 1E = 30DE.
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n && i + k < s.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return c;
}

// Where the lines meet, the text had a space or a character that may be broken beside.
std::string BadBreak(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    // Follows the lines through the text, with at as the byte offset reached. Spaces before a line
    // are skipped, but a newline only from the second line on, so a text that starts with one
    // still matches an empty first line.
    for (size_t i = 0; i < lines.size(); ++i) {
        while (at < text.size() && (text[at] == ' ' || (i > 0 && text[at] == '\n'))) ++at;
        if (text.compare(at, lines[i].size(), lines[i]) != 0)
            return "line '" + lines[i] + "' is not the text's";
        at += lines[i].size();
        // An empty line has no word to split, and Decode needs at least one byte.
        if (i + 1 == lines.size() || lines[i].empty() || lines[i + 1].empty()) continue;
        if (at < text.size() && (text[at] == ' ' || text[at] == '\n')) continue;
        // With no space at the break, one of the two characters that meet there must allow it.
        if (BreaksAnywhere(Decode(lines[i], true)) || BreaksAnywhere(Decode(lines[i + 1], false))) continue;
        return "'" + lines[i] + "' / '" + lines[i + 1] + "' splits a word";
    }
    return {};
}

class LabelFitTest : public SdlTest {};

TEST_F(LabelFitTest, EveryLabelFitsItsBoxInEveryLanguage) {
    MakeScreen(64, 64);
    TextCache cache(screen->GetDisplay().Renderer());
    ASSERT_TRUE(cache.LoadFont(TextCache::DefaultFontCandidates()));
    const std::vector<Label> labels = AllLabels();
    // Guards against an empty or misread folder, with which the loops below would pass without
    // measuring anything.
    ASSERT_GT(labels.size(), 60u);
    // The help pages are measured with the rest: every page's title, text, prop names and keys.
    EXPECT_GT(std::count_if(labels.begin(), labels.end(), [](const Label& l) { return l.form == "HelpUI"; }),
              60);
    int shrunk = 0, wrapped = 0;
    for (const char* language : kLanguages) {
        const auto dictionary = Dictionary(language);
        for (const Label& l : labels) {
            SCOPED_TRACE(std::string(language) + " " + l.form + "/" + l.node);
            auto it = dictionary.find(l.key);
            ASSERT_NE(it, dictionary.end()) << "no text for " << l.key;
            std::string text = it->second;
            // Placeholders are filled with four digits, so the fit is checked with a long number
            // and not with the three characters of {0}. Only the first of each is replaced.
            for (const char* place : {"{0}", "{1}"})
                if (size_t at = text.find(place); at != std::string::npos) text.replace(at, 3, "9999");
            const FittedText fit = cache.Fit(text, l.size, l.bold, l.width, l.height);
            EXPECT_TRUE(fit.fits) << "'" << text << "' at " << fit.pixelSize;
            EXPECT_LE(fit.width, l.width);
            EXPECT_LE(fit.height, l.height);
            EXPECT_EQ(BadBreak(text, fit.lines), "");
            shrunk += fit.pixelSize < l.size;
            // Counts only wraps made by the fitting, so texts with a newline of their own are left
            // out.
            wrapped += fit.lines.size() > 1 && text.find('\n') == std::string::npos;
        }
    }
    EXPECT_GT(shrunk, 0);  // some labels of some languages are long: they are drawn smaller
    EXPECT_GT(wrapped, 0);
}

// A prop's name (and the hint button's) stands beside its count badge, on one line, in every language
// ("シャッフル" no longer wraps to a second line beneath the badge).
TEST_F(LabelFitTest, PropNamesFitBesideTheirCountBadgesOnOneLine) {
    MakeScreen(64, 64);
    TextCache cache(screen->GetDisplay().Renderer());
    ASSERT_TRUE(cache.LoadFont(TextCache::DefaultFontCandidates()));
    const json layout = ReadJson(fs::path(NUMERGE_SOURCE_ASSETS_DIR) / "Pellago/UI/PlayUI.json");
    // These point into layout, which must stay alive and unchanged while they are used.
    std::vector<const json*> buttons;
    std::function<void(const json&)> find = [&](const json& n) {
        // Calling rfind with position 0 tests for a prefix. A button counts if one of its txt_
        // children has an image, which is the badge.
        if (n.value("name", "").rfind("btn_", 0) == 0 && n.contains("children"))
            for (const auto& c : n["children"])
                if (c.value("name", "").rfind("txt_", 0) == 0 && c.contains("image")) buttons.push_back(&n);
        if (n.contains("children"))
            for (const auto& c : n["children"]) find(c);
    };
    find(layout);
    ASSERT_EQ(buttons.size(), 8u);  // the seven props and the hints left
    for (const char* language : kLanguages) {
        const auto dictionary = Dictionary(language);
        for (const json* b : buttons) {
            const json* label = nullptr;
            const json* badge = nullptr;
            for (const auto& c : (*b)["children"]) {
                if (c.contains("text") && c["text"].contains("key")) label = &c;
                if (c.value("name", "").rfind("txt_", 0) == 0) badge = &c;
            }
            ASSERT_TRUE(label && badge);
            SCOPED_TRACE(std::string(language) + " " + label->value("name", ""));
            auto rect = [](const json& n) {
                const float x = n["pos"][0], y = n["pos"][1], w = n["size"][0], h = n["size"][1];
                return std::array<float, 4>{x - w / 2, y - h / 2, x + w / 2, y + h / 2};
            };
            const auto l = rect(*label), g = rect(*badge);
            // Two boxes are apart if one ends before the other begins on either axis; touching
            // edges are allowed. The edges come from centre and size, so pos 10, 20 with size 40,
            // 30 gives -10, 5, 30, 35.
            EXPECT_TRUE(l[2] <= g[0] || g[2] <= l[0] || l[3] <= g[1] || g[3] <= l[1])
                << "the name meets the badge";
            const std::string text = dictionary.at((*label)["text"]["key"].get<std::string>());
            const FittedText fit = cache.Fit(text, (*label)["text"].value("size", 30), true,
                                             (*label)["size"][0], (*label)["size"][1]);
            EXPECT_TRUE(fit.fits);
            EXPECT_EQ(fit.lines.size(), 1u) << text;
        }
    }
}

TEST_F(LabelFitTest, TheLongFrenchWordsShrinkWholeAndCjkWrapsBetweenCharacters) {
    MakeScreen(64, 64);
    TextCache cache(screen->GetDisplay().Renderer());
    ASSERT_TRUE(cache.LoadFont(TextCache::DefaultFontCandidates()));
    struct Case {
        const char* text;
        int size, width, height;
        std::vector<std::string> lines;
        // A lone word too wide for its box has to shrink, while text that can be broken is
        // expected to keep its size and wrap.
        bool smaller;
    } cases[] = {
        {"Recommencer", 40, 200, 110, {"Recommencer"}, true},
        {"Mélanger", 30, 130, 130, {"Mélanger"}, true},
        {"Tap the middle cell", 40, 260, 200, {"Tap the", "middle cell"}, false},
        {"中央のマスをタップ。", 40, 210, 200, {"中央のマス", "をタップ。"}, false},
        {"中央のマス。", 40, 170, 200, {"中央のマ", "ス。"}, false},  // no line begins with the full stop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FittedText fit = cache.Fit(c.text, c.size, true, c.width, c.height);
        EXPECT_TRUE(fit.fits);
        EXPECT_EQ(fit.lines, c.lines);
        EXPECT_EQ(fit.pixelSize < c.size, c.smaller) << fit.pixelSize;
    }
}

}  // namespace
}  // namespace numerge::platform::sdl::testing
