// The built-in tour: it packs, every topic is one page reached by its F key, and its demonstrations act.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "cli/sample_document.h"
#include "front/headless/player.h"
#include "image/image_reader.h"
#include "image/pack.h"

namespace selfdoc {
namespace {

PlayResult tour(const std::string& keys) {
    const auto loaded = sample_document();
    EXPECT_NE(loaded.image, nullptr) << loaded.error;
    PlayOptions options;
    options.keys = keys;
    return play(*loaded.image, options);
}

int16_t top_line(const PlayResult& r) { return r.image->get(field::top_line); }
int16_t column_offset(const PlayResult& r) { return r.image->get(field::column_offset); }

// The tour is loaded without a second validation, so the packer's image must pass the reader as it is.
TEST(SampleDocument, IsAValidImage) {
    const auto loaded = sample_document();
    ASSERT_NE(loaded.image, nullptr) << loaded.error;
    EXPECT_EQ(find_image_fault(image_file_bytes(*loaded.image)).value_or("valid"), "valid");
}

TEST(SampleDocument, OpensOnItsMenuWithItsOwnTitleAndKeyHelp) {
    const auto r = tour("");
    EXPECT_EQ(r.end, "blocked");
    EXPECT_NE(r.screen[0].find("selfdoc: a guided tour"), std::string::npos) << r.screen[0];
    EXPECT_NE(r.screen[24].find("F1-F9=Topics F10=Menu"), std::string::npos) << r.screen[24];
    EXPECT_NE(r.screen[11].find("F1   The keys"), std::string::npos) << r.screen[11];
    EXPECT_EQ(r.attribute_at(1, 0), 0x1F);
}

TEST(SampleDocument, EachFunctionKeyOpensItsTopicAsOnePage) {
    for (int topic = 1; topic <= 8; ++topic) {
        SCOPED_TRACE(topic);
        const auto jumped = tour("<F" + std::to_string(topic) + ">");
        EXPECT_EQ(top_line(jumped), 23 * topic);
        EXPECT_EQ(column_offset(jumped), 0);
        const std::string heading = std::to_string(topic) + ". ";
        EXPECT_NE(jumped.screen[0].find("selfdoc tour: " + heading), std::string::npos) << jumped.screen[0];
        EXPECT_NE(jumped.screen[1].find("═══ " + heading), std::string::npos) << jumped.screen[1];
        if (topic <= 6) {  // topic 6 waits for a key of its own
            std::string pages;
            for (int k = 0; k < topic; ++k) pages += "<PgDn> <wait 1> ";
            EXPECT_EQ(top_line(tour(pages)), 23 * topic) << "PgDn turns topic by topic";
        }
    }
    EXPECT_EQ(top_line(tour("<F5> <F10>")), 0);
}

TEST(SampleDocument, TheScrollingTopicScrollsAndAKeyStopsIt) {
    const auto running = tour("<F9> <wait 100>");
    EXPECT_GT(top_line(running), 23 * 9);
    EXPECT_EQ(top_line(tour("<F9> <wait 40> <F10>")), 0);
}

TEST(SampleDocument, TheHoldingTopicLetsOnlyFunctionKeysAndEscAct) {
    EXPECT_EQ(top_line(tour("<F7> <PgDn> <Down>")), 23 * 7);
    EXPECT_EQ(top_line(tour("<F7> <F8>")), 23 * 8);
    EXPECT_EQ(top_line(tour("<F7> <F8> <PgUp>")), 23 * 7) << "the next topic releases the keys";
}

TEST(SampleDocument, TheWaitingTopicStopsAtItsWaitUntilAKey) {
    // The wait drops keys typed ahead, so the answer comes a tick later.
    const auto waiting = tour("<F6>");
    const auto answered = tour("<F6> <wait 1> x");
    int waiting_rows = 0, answered_rows = 0;
    for (int r = 1; r < 24; ++r) {
        waiting_rows += waiting.screen[r].find_first_not_of(' ') != std::string::npos;
        answered_rows += answered.screen[r].find_first_not_of(' ') != std::string::npos;
    }
    EXPECT_LT(waiting_rows, answered_rows);
    EXPECT_NE(answered.screen[5].find("The answer is [             ]. Press"), std::string::npos)
        << "hidden text keeps its columns: " << answered.screen[5];
    EXPECT_EQ(tour("<F6> <wait 1> <Esc>").end, "exit");
}

}  // namespace
// What a tour line shows on an endless row: its text without the markup.
std::string visible_text(std::string_view line) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '~' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        const char next = line[i + 1];
        if (next == '~') out += '~', ++i;
        else if (next == '{') continue;
        else if (next == '#') i += 2;
        else if (next == '/') i = line[i + 3] == '{' ? std::min(line.find('}', i), line.size()) : i + 2;
        else if (std::isxdigit(static_cast<unsigned char>(next)) &&
                 std::isxdigit(static_cast<unsigned char>(line[i + 2])))
            i += 2;
        else out += '~';
    }
    return out;
}

std::vector<std::string> tour_lines() {
    std::vector<std::string> lines;
    const std::string_view text = sample_text();
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Moved sideways, every row of the menu and of the keys topic (with its wide line to try the arrows
// on) shows a piece of its line's text, never a piece of its markup, and the title stays the topic's.
TEST(SampleDocument, SidewaysViewsShowTextNeverCutMarkup) {
    const auto lines = tour_lines();
    for (const char* topic : {"", "<F1>"}) {
        const auto straight = tour(topic);
        std::string keys = topic;
        for (int step = 1; step <= 9; ++step) {
            keys += " <Right>";
            SCOPED_TRACE(keys);
            const auto moved = tour(keys);
            ASSERT_EQ(column_offset(moved), 20 * step);
            EXPECT_EQ(moved.screen[0], straight.screen[0]);
            for (int row = 1; row <= 23; ++row) {
                const size_t line = static_cast<size_t>(top_line(moved) + row - 1);
                std::string shown = moved.screen[row];
                shown.erase(shown.find_last_not_of(' ') + 1);
                const std::string text = line < lines.size() ? visible_text(lines[line]) : "";
                EXPECT_NE(text.find(shown), std::string::npos) << "row " << row << ": " << shown;
            }
        }
    }
}

// The glyph line of the boxes topic shows each symbol once.
TEST(SampleDocument, TheGlyphLineRepeatsNoSymbol) {
    const auto shown = tour("<F3>");
    const auto row = std::ranges::find_if(shown.screen,
                                          [](const std::string& r) { return r.find("\u2665") != std::string::npos; });
    ASSERT_NE(row, shown.screen.end());
    const std::string symbols = row->substr(row->find("\u25A0"));  // from the block on
    for (const char* glyph : {"\u2666", "\u2663", "\u2660", "\u2665", "\u263A", "\u263B", "\u266B", "\u263C"}) {
        const size_t first = symbols.find(glyph);
        EXPECT_NE(first, std::string::npos) << glyph;
        EXPECT_EQ(symbols.find(glyph, first + 1), std::string::npos) << glyph << " twice in " << symbols;
    }
}

}  // namespace selfdoc
