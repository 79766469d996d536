// The outputs of selfdoc play: the text screen and the JSON object with its shape and escaping.
#include <gtest/gtest.h>

#include <memory>

#include "front/headless/player.h"
#include "support/document.h"
#include "support/json_reader.h"

namespace selfdoc {
namespace {

using test::Json;

// Plays a small program in place of the viewer and gives the result the tests below format. The
// script holds one key and the program reads twice, so the first read takes Down and the second
// finds the script used up and ends the run as blocked. What is drawn and stored before those
// reads is what the tests look for.
PlayResult sample_run() {
    // A title with characters JSON must escape, and a CP437 byte beyond ASCII.
    auto doc = test::make_document("first \x01 line\nsecond\n", "Say \"hi\" \\ \xB0");
    PlayOptions options;
    options.keys = "<Down>";
    return play_program(*doc, options, [](Viewer& v) {
        v.pc.set_cursor(0, 0);
        // Copies the first 80 bytes of the title field to row 0 in attribute 70h. The cursor is
        // set for each cell because write_char_attr leaves it where it was.
        for (uint8_t i = 0; i < 80; ++i) {
            v.pc.set_cursor(0, i);
            v.pc.write_char_attr(v.image.byte(static_cast<uint16_t>(field::title_line.address + i)), 0x70, 1);
        }
        v.pc.set_cursor(2, 0);
        v.pc.write_char_attr('\x01', 0xAB, 1);
        // A negative value shows whether the output keeps the sign of a 16-bit field.
        v.image.set(field::column_offset, int16_t{-3});
        v.image.set_byte(field::search_pattern.buffer(), 'q');
        v.image.set_byte(static_cast<uint16_t>(field::search_pattern.buffer() + 1), '"');
        // The zero ends the pattern, so the state shows the two characters q and a quote, the
        // second of which needs escaping.
        v.image.set_byte(static_cast<uint16_t>(field::search_pattern.buffer() + 2), 0);
        v.pc.set_cursor(7, 9);
        (void)v.pc.read_key();
        (void)v.pc.read_key();
    });
}

TEST(PlayJson, HasEveryFieldInItsShape) {
    const PlayResult r = sample_run();
    // The output is parsed and not compared as text, so the checks below see the strings with
    // their escapes undone.
    const std::optional<Json> json = test::JsonReader(play_json(r)).read();
    ASSERT_TRUE(json) << play_json(r);
    const Json& j = *json;
    ASSERT_EQ(j["screen"].items.size(), 25u);
    // Counts code points and not bytes: a row has 80 cells, but a glyph beyond ASCII takes two or
    // three bytes in UTF-8.
    for (const Json& line : j["screen"].items) EXPECT_EQ(test::code_points(line.text), 80u);
    ASSERT_EQ(j["attrs"].items.size(), 25u);
    for (const Json& line : j["attrs"].items) {
        // Two hex digits for each of 80 cells make 160.
        EXPECT_EQ(line.text.size(), 160u);
        EXPECT_EQ(line.text.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    EXPECT_EQ(j["attrs"][0].text.substr(0, 4), "7070");
    // Cell 0 has the ABh written by sample_run, in lower case; cell 1 was not written and has 07h.
    EXPECT_EQ(j["attrs"][2].text.substr(0, 4), "ab07");
    EXPECT_EQ(j["cursor"].items.size(), 2u);
    EXPECT_EQ(j["cursor"][0].number, 7);
    EXPECT_EQ(j["cursor"][1].number, 9);
    // One frame for each key read, the read that found no key included.
    ASSERT_EQ(j["frames"].items.size(), 2u);
    EXPECT_EQ(j["frames"][1].items.size(), 25u);
    EXPECT_EQ(j["end"].text, "blocked");
    EXPECT_EQ(j["exit_code"].number, 0);
    // The key is due at tick 0 and nothing polls, so the clock does not move.
    EXPECT_EQ(j["ticks"].number, 0);
    EXPECT_EQ(j["written"].kind, Json::Kind::array);
    EXPECT_EQ(j["commands"].kind, Json::Kind::array);

    const Json& state = j["state"];
    for (const char* number :
         {"top_line", "column_offset", "text_attribute", "direct_video", "hide_text", "restricted_keys", "quit_pending",
          "auto_scroll_request", "pending_marker", "insert_mode", "tick_mask", "search_pattern_length"})
        EXPECT_EQ(state[number].kind, Json::Kind::number) << number;
    for (const char* text : {"title_line", "status_line", "search_pattern", "file_name_field", "line_number_field"})
        EXPECT_EQ(state[text].kind, Json::Kind::string) << text;
    EXPECT_EQ(state["column_offset"].number, -3);
    EXPECT_EQ(state["text_attribute"].number, 0x1F);
    // The title field is one character longer than a screen row, which is why sample_run draws
    // only 80 of its 81.
    EXPECT_EQ(test::code_points(state["title_line"].text), 81u);
    EXPECT_EQ(test::code_points(state["status_line"].text), 80u);
    EXPECT_EQ(state["search_pattern"].text, "q\"");
    EXPECT_EQ(state["file_name_field"].text, "");
}

TEST(PlayJson, StringsAreCp437AsUnicodeAndEscaped) {
    const PlayResult r = sample_run();
    const Json j = *test::JsonReader(play_json(r)).read();
    const std::string title = j["state"]["title_line"].text;
    // Searches within the field, since the title is only a part of its 81 characters.
    EXPECT_NE(title.find("Say \"hi\" \\ \u2591"), std::string::npos) << title;
    EXPECT_NE(j["screen"][0].text.find("Say \"hi\" \\ \u2591"), std::string::npos);
    EXPECT_EQ(j["screen"][2].text.substr(0, 3), "\u263A");  // byte 01h
    EXPECT_EQ(j["screen"][3].text, std::string(80, ' '));   // NUL bytes show as blanks
}

TEST(PlayJson, WrittenFilesAndCommandsAreListed) {
    // Not const: the sample program writes no file and runs no command, so the test fills both
    // lists itself before formatting.
    PlayResult r = sample_run();
    r.written = {{"LPT1", 12, ""}, {"a\"b.txt", 0, "create failed: Permission denied"}};
    r.commands = {"/C echo \"x\" > y"};
    const Json j = *test::JsonReader(play_json(r)).read();
    ASSERT_EQ(j["written"].items.size(), 2u);
    EXPECT_EQ(j["written"][0]["name"].text, "LPT1");
    EXPECT_EQ(j["written"][0]["bytes"].number, 12);
    EXPECT_EQ(j["written"][1]["name"].text, "a\"b.txt");
    EXPECT_EQ(j["written"][0].members.count("error"), 0u);  // only a failed attempt has one
    EXPECT_EQ(j["written"][1]["error"].text, "create failed: Permission denied");
    EXPECT_EQ(j["commands"][0].text, "/C echo \"x\" > y");
}

TEST(PlayText, IsTwentyFiveLinesOfEightyCharacters) {
    const PlayResult r = sample_run();
    const std::string text = play_text(r);
    size_t lines = 0;
    size_t start = 0;
    // Each pass takes the text from start up to the next newline, then moves start just past it.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++lines)
        EXPECT_EQ(test::code_points(std::string_view(text).substr(start, end - start)), 80u);
    EXPECT_EQ(lines, 25u);
    // Holds only if the text ends with the newline of its last line.
    EXPECT_EQ(start, text.size());
    EXPECT_EQ(text.substr(0, r.screen[0].size() + 1), r.screen[0] + "\n");
}

}  // namespace
}  // namespace selfdoc
