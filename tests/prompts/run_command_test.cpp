// X{text}: the command interpreter that COMSPEC names runs the text, then a key brings back the top.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/document.h"
#include "support/scenarios.h"

namespace selfdoc {
namespace {

using namespace test;  // the scenario helpers and document makers

const std::vector<std::string> with_comspec = {"COMSPEC=/bin/sh"};
const std::string press_key = "Press any key to continue.......";

// The command tail as the segment holds it: the bytes up to and including the CR after the count.
std::string command_tail(const DocumentImage& image) {
    const auto length = image.get(field::command_tail_length);
    const auto tail = image.bytes(field::command_tail);
    return {tail.begin(), tail.begin() + length + 1};
}

class RunCommand : public test::InScratchDirectory {};

TEST_F(RunCommand, RunsTheTextAndAKeyBringsBackTheTop) {
    const auto document = lines_with(30, {{1, "before~/X{echo hi > out.txt}after"}});
    const auto result = run_document_in(dir_, *document, "x", with_comspec);
    EXPECT_EQ(test::file_contents(dir_ / "out.txt"), "hi\n");
    EXPECT_EQ(result.commands, std::vector<std::string>{"/C echo hi > out.txt"});
    ASSERT_GE(result.frames.size(), 2u);
    EXPECT_EQ(result.frames[0][0], padded(""));  // the screen was cleared for the command
    EXPECT_EQ(result.frames[0][1], padded(press_key));
    EXPECT_EQ(result.end, "blocked");
    EXPECT_EQ(result.image->get(field::top_line), 0);
    EXPECT_NE(row_text(result, 0).find("TEST DOCUMENT"), std::string::npos);
    EXPECT_EQ(row_text(result, 1), padded("Line 0"));
    EXPECT_EQ(row_text(result, 2), padded("beforeafter"));  // drawn to its end, nothing run again
    EXPECT_EQ(row_text(result, 24).substr(63, 16), "Row=0001,Col=001");
    EXPECT_EQ(result.attribute_at(24, 0), 0x70);
}

TEST_F(RunCommand, TheCommandsOutputShowsFromTheTopLeftAndTheMessageBehindIt) {
    const auto result = run_document(*test::make_document("~/X{echo hello}\n"), "x", with_comspec);
    ASSERT_FALSE(result.frames.empty());
    EXPECT_EQ(result.frames[0][0], padded("hello"));
    EXPECT_EQ(result.frames[0][1], padded(""));
    EXPECT_EQ(result.frames[0][2], padded(press_key));
}

TEST_F(RunCommand, WithDirectOutputTheCommandWritesWhereTheCursorStood) {
    // After a status bar drawn straight into video memory the BIOS cursor rests on row 23, column 0;
    // the top-left position then only moves the direct output's cell.
    const auto result = run_document(*lines_with(60, {{30, "~/X{echo hi}"}}), "s <Down> <PgDn> x", with_comspec);
    ASSERT_EQ(result.frames.size(), 5u);  // at the start, after s, after Down, at the message, at the end
    const ScreenText& message_screen = result.frames[3];
    for (int row = 0; row < 22; ++row) EXPECT_EQ(message_screen[row], padded("")) << row;
    EXPECT_EQ(message_screen[22], padded("hi"));  // written on row 23; the message scrolled it up
    EXPECT_EQ(message_screen[24], padded(press_key));
}

TEST_F(RunCommand, BelowTheFirstPageTheKeyGoesToTheTop) {
    const auto result = run_document(*lines_with(60, {{30, "~/X{:}"}}), "<PgDn> x", with_comspec);
    EXPECT_EQ(result.commands, std::vector<std::string>{"/C :"});
    EXPECT_EQ(result.end, "blocked");
    EXPECT_EQ(result.image->get(field::top_line), 0);
}

struct TailCase {
    const char* name;
    std::string command;  // the line's text after "~/X"
    std::vector<std::string> environment;
    std::string tail;  // command_tail up to its CR
    std::vector<std::string> started;
};

TEST_F(RunCommand, CommandTails) {
    const std::string longest = ": " + std::string(121, 'x');  // 123 bytes
    const TailCase cases[] = {
        {"three letters, no COMSPEC", "{abc}", {}, "/C abc\r", {}},
        {"an empty text starts the interpreter", "{}", with_comspec, "/C \r", {"/C "}},
        {"a text ended by its line's CR", "{: cr", with_comspec, "/C : cr\r", {"/C : cr"}},
        {"123 bytes start", "{" + longest + "}", with_comspec, "/C " + longest + "\r", {"/C " + longest}},
        {"124 bytes start nothing and are not cut", "{" + longest + "y}", with_comspec, "/C \r", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_document(*test::make_document("~/X" + c.command + "\n"), "x", c.environment);
        EXPECT_EQ(command_tail(*result.image), c.tail);
        EXPECT_EQ(result.commands, c.started);
        ASSERT_FALSE(result.frames.empty());
        EXPECT_EQ(result.frames[0][1], padded(press_key));  // the message comes whether or not it started
        EXPECT_EQ(result.end, "blocked");
    }
}

struct EnvironmentCase {
    const char* name;
    std::vector<std::string> environment;
    bool started;
};

TEST_F(RunCommand, OnlyCOMSPECWithinTheFirst255BytesStartsAnything) {
    const EnvironmentCase cases[] = {
        {"COMSPEC alone", {"COMSPEC=/bin/sh"}, true},
        {"COMSPEC behind another variable", {"PATH=/usr/bin", "COMSPEC=/bin/sh"}, true},
        {"its = at byte 254", {"A=" + std::string(244, 'x'), "COMSPEC=/bin/sh"}, true},
        {"its = at byte 255", {"A=" + std::string(245, 'x'), "COMSPEC=/bin/sh"}, false},
        {"no environment", {}, false},
        {"a name that only ends in COMSPEC", {"XCOMSPEC=/bin/sh"}, false},
        {"a value that holds COMSPEC=", {"A=COMSPEC=/bin/sh"}, false},
        {"small letters", {"comspec=/bin/sh"}, false},
        {"an interpreter that is not there", {"COMSPEC=/nonexistent/sh"}, false},
        {"an empty COMSPEC", {"COMSPEC="}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_document_in(dir_, *test::make_document("~/X{echo ran > ran.txt}\n"), "x",
                                            c.environment);
        EXPECT_EQ(result.commands.size(), c.started ? 1u : 0u);
        EXPECT_EQ(std::filesystem::exists(dir_ / "ran.txt"), c.started);
        std::filesystem::remove(dir_ / "ran.txt");
    }
}

TEST_F(RunCommand, WithoutABraceNothingStartsAndTheLineGoesOn) {
    const auto result = run_document(*test::make_document("top\na~/Xbc\n"), "", with_comspec);
    EXPECT_TRUE(result.commands.empty());
    EXPECT_EQ(result.end, "blocked");
    EXPECT_EQ(result.frames.size(), 1u);  // no wait for the message
    EXPECT_EQ(row_text(result, 2), padded("ac"));
}

TEST_F(RunCommand, TheMemoryBlockKeepsTheImageUpToTheLineTable) {
    // 154 lines of 6,716 bytes with their CR LF: N = 155 LineTable entries.
    std::string text = "~/X{}" + std::string(37, 'x') + "\n";
    for (int k = 1; k < 154; ++k) text += std::string(k < 94 ? 42 : 41, 'y') + "\n";
    const auto document = test::make_document(text);
    ASSERT_EQ(document->get(field::text_length), 6716);
    ASSERT_EQ(document->get(field::line_count), 155);
    const auto result = run_document(*document, "x", with_comspec);
    EXPECT_EQ(result.memory_resizes, std::vector<uint16_t>{814});
}

}  // namespace
}  // namespace selfdoc
