// Reading form layouts: every layout, however its JSON is written, gives the form the JSON parser
// reads in it, and text that is not JSON is refused with the parser's own words.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/engine/LayoutLoader.h"
#include "platform/engine/Node.h"
#include "platform/engine/UIForm.h"

namespace numerge::platform {
namespace {

// Editors may put a byte-order mark in front of a layout: it reads the same with one.
const std::string kBom = "\xEF\xBB\xBF";

// Turns a node and its subtree into one text, so that two whole trees can be compared as strings.
// Each child starts on a new line inside its parent's braces, which keeps differences in nesting
// visible too.
void Describe(const Node& n, std::ostringstream& out) {
    // Nine significant digits are enough to tell any two different floats apart; with the default
    // six, a wrongly rounded value could look right.
    out.precision(9);
    out << n.Name() << " pos " << n.LocalPosition().x << "," << n.LocalPosition().y << " size " << n.Size().x
        << "," << n.Size().y << " scale " << n.Scale() << " rot " << n.Rotation() << " active "
        << n.ActiveSelf() << " blocks " << n.BlocksInput();
    // A widget is written only where the node has one, so a missing widget and one with default
    // values give different texts.
    if (const ImageWidget* i = n.Image())
        out << " image " << i->color.ToHex() << " " << i->cornerRadius << " '" << i->sprite << "'";
    if (const TextWidget* t = n.Text())
        out << " text '" << t->text << "' key '" << t->key << "' " << t->fontSize << " " << t->color.ToHex()
            << " " << static_cast<int>(t->align) << " " << t->bold;
    if (const ButtonWidget* b = n.Button()) out << " button '" << b->handler << "' " << b->interactable;
    out << " {";
    for (const auto& child : n.Children()) {
        out << "\n";
        Describe(*child, out);
    }
    out << "}";
}

std::string Describe(const std::string& form, const std::string& text) {
    std::ostringstream out;
    Describe(*LayoutLoader::Parse(form, text), out);
    return out.str();
}

TEST(LayoutLoaderTest, EveryShippedLayoutReadsTheSameWithAByteOrderMark) {
    int layouts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(NUMERGE_SOURCE_ASSETS_DIR "/Pellago/UI")) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        // Binary mode keeps the line ends and bytes as they are on disk, so the parser sees the
        // file's real text.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string form = entry.path().stem().string();
        const std::string read = Describe(form, text);
        EXPECT_EQ(read, Describe(form, kBom + text));
        EXPECT_NE(read.find('\n'), std::string::npos);  // a form with nodes in it
        ++layouts;
    }
    EXPECT_GE(layouts, 10);  // the layouts were found
}

TEST(LayoutLoaderTest, JsonWrittenAnyWayReadsAsTheJsonParserReadsIt) {
    // Expectations that begin with a line break match the start of a child's line, since the
    // root's own line has none before it. In the numbers, 18446744073709551615 is 2^64 − 1 and
    // becomes the float 2^64, printed as 1.84467441e+19; the scale, one larger, no longer fits an
    // unsigned 64-bit integer and takes the floating-point path.
    const struct {
        const char* what;
        std::string text;
        // For the number rounded once: floats near 2^60 lie 2^37 apart, so 2^60 + 2^36 + 1 is just
        // past the middle and goes up to 1.15292164e+18. Doubles there lie 256 apart, so a double
        // would lose the 1, leave an exact tie and send it down to 2^60.
        std::string expect;  // part of the form's description
    } cases[] = {
        {"a repeated member: the last one counts",
         R"({"children":[{"pos":[1,2],"name":"first","name":"last"}]})", "\nlast pos 1,2"},
        {"members in any order, the children first",
         R"({"children":[{"children":[{"name":"inner"}],"text":{"value":"v","size":30},"name":"outer"}]})",
         "\nouter pos"},
        {"numbers of every kind",
         R"({"children":[{"name":"n","pos":[-0,1E2],"size":[18446744073709551615,-9223372036854775808],)"
         R"("scale":18446744073709551616,"rotation":1e-400}]})",
         "size 1.84467441e+19,-9.22337204e+18"},
        // 2^60 + 2^36 + 1 rounds up to a float, but down to 2^60 when it goes through a double first.
        {"whole numbers rounded once",
         R"({"children":[{"name":"m","pos":[1152921573326323713,-1152921573326323713]}]})",
         "m pos 1.15292164e+18,-1.15292164e+18"},
        {"fractions and exponents", R"({"children":[{"name":"f","pos":[0.1,-2.5e-3],"scale":12.5E+1}]})",
         "pos 0.100000001,-0.00249999994"},
        {"escapes and letters beyond ASCII",
         R"({"children":[{"name":"e","text":{"value":"a\"b\\c\/d\n\t\u00e9 é","key":"K"}}]})",
         "text 'a\"b\\c/d\n\t\xC3\xA9 \xC3\xA9' key 'K'"},
        {"comments, empty lists and white space of every sort",
         "{\r\n\t\"_comment\": \"x\",\"children\" : [ ] ,\n\"pos\":[ 1 , 2 ]\r\n}\n", "pos 1,2"},
        {"booleans and a button",
         R"({"children":[{"name":"b","active":false,"blocker":true,"button":{"handler":"Go","interactable":false}}]})",
         "active 0 blocks 1 button 'Go' 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string read = Describe("F", c.text);
        EXPECT_EQ(read, Describe("F", kBom + c.text));
        // Agreement with the marked text is not enough, as both readings could be wrong in the
        // same way; the expected part pins the values themselves.
        EXPECT_NE(read.find(c.expect), std::string::npos) << read;
    }
}

// The wanted message is taken from the parser at run time, not written out here, so the test does
// not depend on the library's wording. The last case shows that a byte-order mark counts only at
// the very start: after a tab it is an error.
TEST(LayoutLoaderTest, TextThatIsNotJsonIsRefusedInTheJsonParsersOwnWords) {
    const std::string cases[] = {
        "",
        "{",
        R"({"children":[],})",
        R"({"children":[1 2]})",
        R"({"children":[01]})",
        R"({"active":tru})",
        R"({"children":[{"name":"a","pos":[1e999,0]}]})",
        "{} x",
        "{\"name\":\"a\x01\"}",
        R"({"name":"\uZZZZ"})",
        "{\"name\":\"\xFF\"}",
        "\t" + kBom + "{}",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        std::string parser;
        // The common base class is caught because not every case is a syntax error: 1e999 is
        // well-formed JSON but too large for a double, which the library reports as out of range.
        try {
            const nlohmann::json taken = nlohmann::json::parse(text);
            // If the parser took the text, there would be no message to compare with, so a case
            // that is valid JSON after all counts as a failure of the table.
            ADD_FAILURE() << "the JSON parser takes it: " << taken.dump();
        } catch (const nlohmann::json::exception& e) {
            parser = e.what();
        }
        try {
            LayoutLoader::Parse("F", text);
            ADD_FAILURE() << "no error";
        } catch (const FormError& e) {
            // The whole message must match, the form's name in front and the parser's text in
            // brackets. Only FormError is caught, so a parser exception that came through
            // unwrapped would fail the test.
            EXPECT_EQ(std::string(e.what()), "layout 'F': malformed JSON (" + parser + ")");
        }
    }
}

}  // namespace
}  // namespace numerge::platform
