// The JSON text of the game record: the exact written form and what reading accepts and refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/GlobalData.h"
#include "core/GlobalDataJson.h"
#include "persistence/JsonWriter.h"

namespace numerge::persistence {
namespace {

using core::ReadGlobalDataJson;
using core::WriteGlobalDataJson;

using core::GlobalData;

constexpr const char* kNewRecordJson =
    R"({"score":0,"maxMergeNum":0,"topScore":0,"boradData":null,"lastBoradData":null,)"
    R"("numberSolider":null,"lastNumberSolider":null,"isFail":false,"level":1,"fillNumSoliderDaoJu":0,)"
    R"("daluanDaoJu":0,"killSomeNumDaoJu":0,"addFiveDaoJu":0,"killRowDaoJu":0,"killColDaoJu":0,)"
    R"("lastStepDaoJu":0,"canLastStep":false,"isFirstGame":true,"timer":0.0,"currentGolaScore":0,)"
    R"("hintsUsed":0,"hintDaoJu":0})";

// A record with every member away from its default: board cell [r][c] = 10 * r + c (row 3 negative),
// undo board its mirror, two queues, all props distinct, a fractional clock.
GlobalData FullRecord() {
    GlobalData d;
    d.score = 12345;
    d.maxMergeNum = 9;
    d.topScore = 2147483647;
    core::Board board{};
    core::Board last{};
    for (int r = 0; r < core::kBoardRows; ++r)
        for (int c = 0; c < core::kBoardCols; ++c) {
            board[r][c] = (r == 3 ? -1 : 1) * (10 * r + c);
            last[r][c] = 10 * c + r;
        }
    d.boradData = board;
    d.lastBoradData = last;
    d.numberSolider = core::Queue{4, -1, 3, 0, 0};
    d.lastNumberSolider = core::Queue{-19, 5, 1, 1, 3};
    d.isFail = true;
    d.level = 7;
    d.fillNumSoliderDaoJu = 1;
    d.daluanDaoJu = 2;
    d.killSomeNumDaoJu = 3;
    d.addFiveDaoJu = 4;
    d.killRowDaoJu = 5;
    d.killColDaoJu = 6;
    d.lastStepDaoJu = 7;
    d.canLastStep = true;
    d.isFirstGame = false;
    d.timer = 29.999998f;
    d.currentGolaScore = -2147483647 - 1;
    d.hintsUsed = 2;
    d.hintDaoJu = 11;
    return d;
}

constexpr const char* kFullRecordJson =
    R"({"score":12345,"maxMergeNum":9,"topScore":2147483647,)"
    R"("boradData":[[0,1,2,3,4,5,6],[10,11,12,13,14,15,16],[20,21,22,23,24,25,26],)"
    R"([-30,-31,-32,-33,-34,-35,-36],[40,41,42,43,44,45,46],[50,51,52,53,54,55,56],)"
    R"([60,61,62,63,64,65,66]],)"
    R"("lastBoradData":[[0,10,20,30,40,50,60],[1,11,21,31,41,51,61],[2,12,22,32,42,52,62],)"
    R"([3,13,23,33,43,53,63],[4,14,24,34,44,54,64],[5,15,25,35,45,55,65],[6,16,26,36,46,56,66]],)"
    R"("numberSolider":[4,-1,3,0,0],"lastNumberSolider":[-19,5,1,1,3],"isFail":true,"level":7,)"
    R"("fillNumSoliderDaoJu":1,"daluanDaoJu":2,"killSomeNumDaoJu":3,"addFiveDaoJu":4,"killRowDaoJu":5,)"
    R"("killColDaoJu":6,"lastStepDaoJu":7,"canLastStep":true,"isFirstGame":false,"timer":29.9999981,)"
    R"("currentGolaScore":-2147483648,"hintsUsed":2,"hintDaoJu":11})";

TEST(SaveFormat, NewRecordIsWrittenMemberByMemberWithBareTokens) {
    EXPECT_EQ(WriteGlobalDataJson(GlobalData{}), kNewRecordJson);
}

TEST(SaveFormat, FullRecordIsWrittenExactlyAndReadsBackEqual) {
    EXPECT_EQ(WriteGlobalDataJson(FullRecord()), kFullRecordJson);
    // Reads the fixed text rather than the writer's output, so a mistake shared by writer and
    // reader cannot cancel itself out.
    const auto back = ReadGlobalDataJson(kFullRecordJson);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, FullRecord());
    const auto fresh = ReadGlobalDataJson(kNewRecordJson);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(*fresh, GlobalData{});
}

// Expected texts worked out by hand from the rule: 7 significant digits when they read back to the
// same single-precision value, else 9; ".0" when there is no ".", "E" or "e".
TEST(SaveFormat, TimerIsWrittenInRoundTripFormAndReadsBackEqual) {
    // 1.0f / 3.0f at seven digits is 0.3333333, which reads back as another float, so nine digits
    // are used. 16777216 also needs nine and then gains ".0", while 1e7f is already exact as 1E+07
    // and gains nothing because it has an "E".
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {180.0f, "180.0"},
        {0.1f, "0.1"},
        {29.999998f, "29.9999981"},
        {1e-05f, "1E-05"},
        {-0.3f, "-0.3"},
        {0.0f, "0.0"},
        {0.0001f, "0.0001"},
        {1e7f, "1E+07"},
        {123456.7f, "123456.7"},
        {16777216.0f, "16777216.0"},
        {1.0f / 3.0f, "0.333333343"},
        {179.98334f, "179.983337"},
        {std::numeric_limits<float>::max(), "3.40282347E+38"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JsonWriter::FormatFloat(c.value), c.text);
        GlobalData d;
        d.timer = c.value;
        const std::string json = WriteGlobalDataJson(d);
        // The closing comma makes the match cover the whole number; without it 0.1 would also be
        // found at the start of a longer one. It is there because currentGolaScore follows the
        // timer.
        EXPECT_NE(json.find(std::string("\"timer\":") + c.text + ","), std::string::npos) << json;
        const auto back = ReadGlobalDataJson(json);
        ASSERT_TRUE(back.has_value());
        // Exact equality is intended: the chosen digits must restore the same float, not a near
        // one.
        EXPECT_EQ(back->timer, c.value);
    }
}

TEST(SaveFormat, NonFiniteTimerIsWrittenAsStringsAndReadsBack) {
    // JSON has no number token for these values, so the quotes are part of what FormatFloat
    // returns.
    EXPECT_EQ(JsonWriter::FormatFloat(std::numeric_limits<float>::infinity()), "\"Infinity\"");
    EXPECT_EQ(JsonWriter::FormatFloat(-std::numeric_limits<float>::infinity()), "\"-Infinity\"");
    EXPECT_EQ(JsonWriter::FormatFloat(std::nanf("")), "\"NaN\"");
    GlobalData d;
    d.timer = -std::numeric_limits<float>::infinity();
    EXPECT_EQ(ReadGlobalDataJson(WriteGlobalDataJson(d))->timer, d.timer);
    d.timer = std::nanf("");
    // NaN never equals itself, so an equality check would fail even after a correct round trip.
    EXPECT_TRUE(std::isnan(ReadGlobalDataJson(WriteGlobalDataJson(d))->timer));
}

TEST(SaveFormat, ReadingTakesAnyOrderKeepsDefaultsForAbsentMembersAndIgnoresUnknownOnes) {
    const auto d = ReadGlobalDataJson(
        R"( { "level" : 4, "unknown": {"deep": [1, 2]}, "score": 77, "isFirstGame": false,
              "numberSolider": [1, 2, 3, 4, 5], "boradData": null } )");
    ASSERT_TRUE(d.has_value());
    GlobalData expected;
    expected.level = 4;
    expected.score = 77;
    expected.isFirstGame = false;
    expected.numberSolider = core::Queue{1, 2, 3, 4, 5};
    EXPECT_EQ(*d, expected);

    // A text without "timer" keeps the clock at 0 and takes every other member from the text.
    std::string noTimer = kFullRecordJson;
    noTimer.replace(noTimer.find("\"timer\":29.9999981,"), std::string("\"timer\":29.9999981,").size(), "");
    GlobalData full = FullRecord();
    full.timer = 0;
    EXPECT_EQ(ReadGlobalDataJson(noTimer), full);

    // A save of before the hint allowance: every hint of the level left, none bought.
    std::string noHints = kFullRecordJson;
    noHints.replace(noHints.find(",\"hintsUsed\":2,\"hintDaoJu\":11"),
                    std::string(",\"hintsUsed\":2,\"hintDaoJu\":11").size(), "");
    full = FullRecord();
    full.hintsUsed = 0;
    full.hintDaoJu = 0;
    EXPECT_EQ(ReadGlobalDataJson(noHints), full);
}

TEST(SaveFormat, NullTextGivesNoRecord) {
    // A JSON null is a valid answer meaning no record, unlike an empty text, which throws.
    EXPECT_FALSE(ReadGlobalDataJson("null").has_value());
    EXPECT_FALSE(ReadGlobalDataJson(" null ").has_value());
}

// Whatever the game would index blindly must have its exact shape; anything else is a damaged save.
TEST(SaveFormat, WrongShapesAndTypesAreRefused) {
    // A correct row of seven cells, so that each board built from it has a single fault: a missing
    // row, a short row, a long row or a quoted number.
    const std::string row7 = "[0,0,0,0,0,0,0]";
    const std::string board6 =
        "[" + row7 + "," + row7 + "," + row7 + "," + row7 + "," + row7 + "," + row7 + "]";
    const std::string boardShortRow =
        "[" + row7 + "," + row7 + "," + row7 + ",[0,0,0,0,0,0]," + row7 + "," + row7 + "," + row7 + "]";
    const std::string boardLongRow =
        "[" + row7 + "," + row7 + "," + row7 + ",[0,0,0,0,0,0,0,0]," + row7 + "," + row7 + "," + row7 + "]";
    const std::string boardString =
        "[" + row7 + "," + row7 + "," + row7 + ",[0,0,0,\"1\",0,0,0]," + row7 + "," + row7 + "," + row7 + "]";
    // A queue as a whole may be null, but a null entry inside one is refused.
    const char* cases[] = {
        "",              // not JSON at all
        "{\"score\":1",  // cut off
        "[1,2,3]",       // not an object
        "42",
        "{\"score\":\"1\"}",  // string for an integer
        "{\"score\":1.5}",    // fraction for an integer
        "{\"isFail\":1}",     // number for a flag
        "{\"isFirstGame\":\"true\"}",
        "{\"timer\":\"abc\"}",  // string that is not a special value
        "{\"timer\":true}",
        "{\"numberSolider\":[1,2,3,4]}",  // queue of 4
        "{\"lastNumberSolider\":[1,2,3,4,5,6]}",
        "{\"numberSolider\":[1,2,3,4,null]}",
        "{\"numberSolider\":{}}",
        "{\"boradData\":[]}",
        "{\"boradData\":7}",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        // The exception type matters: any other exception, or a quiet return, fails the case.
        EXPECT_THROW(ReadGlobalDataJson(c), SaveFormatError);
    }
    for (const std::string& board : {board6, boardShortRow, boardLongRow, boardString}) {
        SCOPED_TRACE(board);
        // Each bad board is tried under both names, because the undo board needs the same shape
        // check as the current one.
        EXPECT_THROW(ReadGlobalDataJson("{\"boradData\":" + board + "}"), SaveFormatError);
        EXPECT_THROW(ReadGlobalDataJson("{\"lastBoradData\":" + board + "}"), SaveFormatError);
    }
    // Nesting far deeper than any record is refused without being built.
    EXPECT_THROW(
        ReadGlobalDataJson("{\"boradData\":" + std::string(5000, '[') + std::string(5000, ']') + "}"),
        SaveFormatError);
    // The brackets balance, so this is well-formed JSON, and the refusal has to come from its
    // depth or its shape.
    EXPECT_THROW(ReadGlobalDataJson(std::string(5000, '[') + std::string(5000, ']')), SaveFormatError);
}

TEST(SaveFormat, WriterEscapesStrings) {
    JsonWriter w;
    // The \x escape takes in every hex digit that follows it, and it ends after 01 only because
    // the next character is not one.
    w.BeginObject().Key("k").String("a\"b\\c\n\x01水").Key("n").Null().EndObject();
    EXPECT_EQ(w.Text(), "{\"k\":\"a\\\"b\\\\c\\n\\u0001水\",\"n\":null}");
}

}  // namespace
}  // namespace numerge::persistence
