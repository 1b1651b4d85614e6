// The manifest reader: what it accepts, what it refuses and where, and the
// writer's strings read back as they were written.
#include "json_reader.h"

#include <gtest/gtest.h>

#include "json.h"

namespace travik::exporting {
namespace {

TEST(JsonReader, ReadsADocument) {
    std::string error;
    const auto v = ParseJson(
        R"( {"name": "a\"b\\c\/\u00e9\ud83d\ude00\n", "n": 12, "big": 9007199254740993, "huge": 18446744073709551616,
             "neg": -1.5e3, "list": [true, false, null, [], {}], "name": "second"} )",
        error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ(v->StringAt("name"), "a\"b\\c/\xC3\xA9\xF0\x9F\x98\x80\n");  // the first of two
    EXPECT_EQ(v->CountAt("n"), 12u);
    // 9007199254740993 is 2^53 + 1, which a double rounds to 2^53, so CountAt must take the digits
    // as an integer rather than through the double.
    EXPECT_EQ(v->CountAt("big"), 9007199254740993u);  // exactly, past what a double holds
    // 18446744073709551616 is 2^64, one past the largest 64-bit unsigned value, so CountAt gives
    // nullopt instead of wrapping; a negative value does too.
    EXPECT_EQ(v->CountAt("huge"), std::nullopt);
    EXPECT_EQ(v->CountAt("neg"), std::nullopt);
    // The double field still holds every number: -1.5e3 reads as -1500.
    EXPECT_EQ(v->Find("neg")->number, -1500);
    const JsonValue* list = v->Find("list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->items.size(), 5u);
    EXPECT_TRUE(list->items[0].boolean);
    EXPECT_EQ(list->items[2].kind, JsonValue::Kind::kNull);
    EXPECT_EQ(list->items[4].kind, JsonValue::Kind::kObject);
    EXPECT_EQ(v->Find("missing"), nullptr);
    // Find on an array returns null rather than searching its items.
    EXPECT_EQ(list->Find("name"), nullptr);  // not an object
}

// Each case checks only that the expected text occurs within the error, so the reader may add
// more; byte offsets count from 0.
TEST(JsonReader, RefusesWhatIsNotJson) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "text ends where a value should be at byte 0"},
        {"{\"a\": 1", "',' or '}' should be here at byte 7"},
        {"[1 2]", "',' or ']' should be here at byte 3"},
        {"{\"a\" 1}", "':' should be here at byte 5"},
        {"{a: 1}", "a member name should be here at byte 1"},
        {"\"open", "string not closed"},
        {"\"tab\there\"", "control character in a string"},
        {"\"\\x\"", "bad escape"},
        {"\"\\u12\"", "\\u escape cut short"},
        {"\"\\u12zz\"", "bad \\u escape"},
        {"\"\\ud83d\"", "lone surrogate"},
        {"\"\\ude00\"", "lone surrogate"},
        {"01", "text after the value at byte 1"},
        {"1.", "digits should follow '.'"},
        {"-", "unexpected character"},
        {"nul", "unknown word"},
        {"{} {}", "text after the value at byte 3"},
        {std::string(kMaxJsonDepth + 2, '['), "nested too deeply"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseJson(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
    std::string error;
    // Exactly kMaxJsonDepth nested arrays still parse, while kMaxJsonDepth + 2 opening brackets
    // fail on depth before the text runs out.
    EXPECT_TRUE(ParseJson(std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']'), error))
        << error;
}

// Names of files in other scripts survive the writer and the reader; bytes
// that are no UTF-8 become U+FFFD instead of other characters.
TEST(JsonReader, ReadsBackWhatTheWriterWrote) {
    struct Case {
        std::string written, read;
    } cases[] = {
        {"plain.mkv", "plain.mkv"},
        {"\xC3\x9C"
         "berwachung \xE9\x8C\xB2\xE7\x94\xBB \xF0\x9F\x8E\xA5.mkv",
         "\xC3\x9C"
         "berwachung \xE9\x8C\xB2\xE7\x94\xBB \xF0\x9F\x8E\xA5.mkv"},
        {"tab\tquote\"nul", "tab\tquote\"nul"},
        {"bad \xFF end \xC3", "bad \xEF\xBF\xBD end \xEF\xBF\xBD"},
        {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        const std::string text = ctl::Json(ctl::Json::Object{{"file", c.written}}).Dump();
        // The dumped text may hold none of the bytes 0x80, 0xFF or 0x7F, so the writer must escape
        // them; the reader then rebuilds UTF-8 from the escapes.
        EXPECT_EQ(text.find_first_of(std::string("\x80\xFF\x7F", 3)), std::string::npos) << text;
        std::string error;
        const auto v = ParseJson(text, error);
        ASSERT_TRUE(v) << error;
        // Each invalid byte becomes its own U+FFFD (EF BF BD): the overlong pair gives two, the
        // three surrogate bytes three, the lone C3 at the end one.
        EXPECT_EQ(v->StringAt("file"), c.read) << text;
    }
}

}  // namespace
}  // namespace travik::exporting
