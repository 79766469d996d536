// lint: small documents and the findings each must give, and the repeating commands of the player's tables.
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <tuple>
#include <vector>

#include "authoring/lint.h"
#include "host/host_file.h"
#include "support/document.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

using Place = std::tuple<uint32_t, uint32_t, std::string>;  // line, column, kind

using test::bytes_of;

// Keeps the report's order and drops severity and message, so the tests below compare where and
// what, not the wording. Vectors compare element by element: a finding out of order fails as
// surely as a missing one.
std::vector<Place> places(const LintReport& report) {
    std::vector<Place> out;
    for (const LintFinding& f : report.findings) out.emplace_back(f.line, f.column, f.kind);
    return out;
}

// `lines` numbered lines ("Line k"), with some replaced: the shape of the player's repeat tables.
std::string lines_with(int lines, const std::vector<std::pair<int, std::string>>& replaced) {
    std::vector<std::string> text(static_cast<size_t>(lines));
    for (int k = 0; k < lines; ++k) text[static_cast<size_t>(k)] = "Line " + std::to_string(k);
    // An index must lie below `lines`, as nothing checks it here. Of two pairs with the same index
    // the later one stays.
    for (const auto& [k, line] : replaced) text[static_cast<size_t>(k)] = line;
    std::string out;
    for (const auto& line : text) out += line + "\n";
    return out;
}

// Shared by both table tests. `expected` is the full list in report order, so an empty one demands
// a document without findings.
struct Case {
    const char* name;
    std::string text;
    std::vector<Place> expected;
};

TEST(Lint, FindsWhatEachDocumentHolds) {
    // With 85 characters in front, what follows starts in column 86, past the limit of 80.
    const std::string wide(85, 'w');
    // clang-format off
    const Case cases[] = {
        {"a clean document", "~1FTitle ~#1here\nplain ~~ tilde\n~/1 ~/F{F1=back}\n", {}},
        {"a character CP437 lacks", "caf\xC3\xA9 \xE2\x82\xAC\n", {{1, 6, "no-cp437"}}},
        {"a tab", "a\tb\n", {{1, 2, "tab"}}},
        {"tabs: one finding a line", "a\tb\tc\td\n\te\n", {{1, 2, "tab"}, {2, 1, "tab"}}},
        {"a carriage return alone ends its line", "10%\rdone\n~/q\n", {{1, 4, "lone-cr"}, {3, 1, "unknown-command"}}},
        {"a code behind column 80", wide + "~/Q\n", {{1, 86, "past-column-80"}}},
        {"a marker behind column 80", wide + "~#1\n", {{1, 86, "past-column-80"}}},
        {"an unknown command", "go ~/q on\n", {{1, 4, "unknown-command"}}},
        {"a title without its brace", "~/H{never closed\n", {{1, 1, "unclosed-brace"}}},
        {"a title too long", "~/H{" + std::string(82, 't') + "}\n", {{1, 1, "too-long"}}},
        {"a key help too long", "~/F{" + std::string(64, 'k') + "}\n", {{1, 1, "too-long"}}},
        {"a search text of 63 bytes", "~/{" + std::string(63, 's') + "}\n" + lines_with(30, {}),
         {{1, 1, "too-long"}}},
        {"a jump with no marker", lines_with(40, {{30, "~/7"}}), {{31, 1, "no-marker"}, {31, 1, "repeats"}}},
        {"a key help naming a key with no marker", "~#1~/F{F1=Menu F2=More}\n", {{1, 4, "no-marker"}}},
        {"hidden text with no N", "~/O secret\n", {{1, 1, "hidden"}}},
        {"hidden text shown again", "~/O secret\n~/N shown\n", {}},
        {"X", lines_with(30, {{25, "~/X{dir}"}}), {{26, 1, "needs-comspec"}}},
        {"a one-digit colour code", "~5x\n", {{1, 1, "colour-code"}}},
        {"a command prefix that ends the line", "end ~/\n", {{1, 5, "command-at-line-end"}}},
        {"a command letter in a word", "cd ~/Documents\n", {{1, 4, "command-in-word"}, {1, 4, "repeats"}}},
        {"a home folder", "if [ -f ~/.bash_aliases ]; then\n", {{1, 9, "unknown-command"}}},
        {"markup in a braced text is text", "~/H{~/q ~5x}\n", {}},
        {"a slip behind column 80 still acts when read sideways", wide + "~/.\n",
         {{1, 86, "past-column-80"}, {1, 86, "unknown-command"}}},
        {"a stand-in reads as what it shows", "~/R\xC3\xA3\n", {{1, 1, "command-in-word"}, {1, 4, "no-cp437"}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole list is compared, so one slip that gives two findings must list both, even at
        // the same place.
        EXPECT_EQ(places(lint_document(bytes_of(c.text))), c.expected);
    }
}

// Every looping document of the player's repeat-guard tests is reported at its looping commands.
TEST(Lint, ReportsEveryCommandThatOnlyTheRepeatGuardStops) {
    // clang-format off
    const Case cases[] = {
        {"T in the first line", lines_with(30, {{0, "~/Tfirst"}}), {{1, 1, "command-in-word"}, {1, 1, "repeats"}}},
        {"D on a 10-line document", lines_with(10, {{2, "~/Dtwo"}}), {{3, 1, "command-in-word"}, {3, 1, "repeats"}}},
        {"D on the last page", lines_with(40, {{30, "~/D"}}), {{31, 1, "repeats"}}},
        {"U on line 0", lines_with(30, {{0, "~/Uzero"}}), {{1, 1, "command-in-word"}, {1, 1, "repeats"}}},
        {"U on the first page", lines_with(30, {{5, "~/Ufive"}}), {{6, 1, "command-in-word"}, {6, 1, "repeats"}}},
        {"a search that finds its own line", lines_with(60, {{3, "~/{self}"}}), {{4, 1, "repeats"}}},
        {"searches that send the view back and forth", lines_with(30, {{0, "alpha ~/{beta}"}, {10, "beta ~/{alpha}"}}),
         {{1, 7, "repeats"}, {11, 6, "repeats"}}},
        {"D and U that draw each other", lines_with(24, {{0, "~/D"}, {23, "~/U"}}), {{1, 1, "repeats"}, {24, 1, "repeats"}}},
        {"a marker jump onto its own page", lines_with(30, {{0, "~#1~/1zero"}}), {{1, 4, "command-in-word"}, {1, 4, "repeats"}}},
        {"a marker jump between two places", lines_with(60, {{0, "~#1~/2"}, {30, "~#2~/1"}}),
         {{1, 4, "repeats"}, {31, 4, "repeats"}}},
        {"T further down goes home once", lines_with(60, {{40, "~/T"}}), {}},
        {"D on every line runs to the end once", [] {
             std::vector<std::pair<int, std::string>> every;
             // The number after the D is no letter, so unlike "~/Dtwo" these lines give no
             // command-in-word finding.
             for (int k = 0; k < 60; ++k) every.emplace_back(k, "~/D" + std::to_string(k));
             return lines_with(60, every);
         }(),
         {{38, 1, "repeats"}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(places(lint_document(bytes_of(c.text))), c.expected);
    }
}

TEST(Lint, ErrorsAndTheirOutputs) {
    // The 60000 characters are stored with a two-byte line end, and one line needs two table
    // entries of two bytes: 60000 + 2 + 4 = 60006, which is 478 above 59528.
    const LintReport too_large = lint_document(bytes_of(std::string(60000, 'x') + "\n"));
    // Must stop the test on failure, because the checks below index the first finding.
    ASSERT_EQ(too_large.findings.size(), 1u);
    EXPECT_TRUE(too_large.has_error());
    EXPECT_EQ(too_large.findings[0].message,
              "the text and its line table take 60006 bytes, 478 more than an image holds");
    // This error concerns the whole document, so its text form has no line and column between name
    // and severity.
    EXPECT_EQ(lint_text(too_large, "big.txt"),
              "big.txt: error: the text and its line table take 60006 bytes, 478 more than an image holds\n");

    const LintReport one = lint_document(bytes_of("go ~/q on\n"));
    // A report that holds only warnings does not count as failed.
    EXPECT_FALSE(one.has_error());
    EXPECT_EQ(lint_text(one, "a.txt"), "a.txt:1:4: warning: unknown command 'q': it does nothing\n");
    // The quote in the file name needs a backslash in JSON; the single quotes in the message stay
    // as they are.
    EXPECT_EQ(lint_json(one, "a\"b"),
              "{\"file\":\"a\\\"b\",\"findings\":[\n{\"line\":1,\"column\":4,\"severity\":\"warning\",\"kind\":"
              "\"unknown-command\",\"message\":\"unknown command 'q': it does nothing\"}]}\n");
    // A name's bytes that are no UTF-8, and its control characters (here C1's CSI), escaped: the JSON
    // stays valid UTF-8 and nothing of it acts on a terminal.
    const std::string json = lint_json(one, "a\xFF\xC2\x9B\x1B\xC3\xA9");
    // Cuts at the first comma, which ends the file member because the name has none. FFh is no
    // UTF-8 and becomes one escape, C2h 9Bh is one character and becomes one escape, and the valid
    // accented letter stays raw.
    EXPECT_EQ(json.substr(0, json.find(',')), "{\"file\":\"a\\u00ff\\u009b\\u001b\xC3\xA9\"");
}

// A native executable is linted by the document it carries; one cut short is an error, not a text.
class LintNative : public test::ScratchDir {};

TEST_F(LintNative, ReadsTheCarriedDocumentAndRefusesADamagedOne) {
    // Full paths, because the command below runs in the test's own working folder.
    const std::string text = (dir_ / "doc.txt").string(), native = (dir_ / "doc").string();
    // An empty string means the write succeeded; otherwise it would show up in the failure output.
    ASSERT_EQ(write_file_bytes(text, bytes_of("go ~/q on\n")), "");
    ASSERT_EQ(std::system(("'" SELFDOC_BINARY "' pack --native '" + text + "' -o '" + native + "'").c_str()), 0);
    const FileBytes whole = read_file_bytes(native);
    ASSERT_TRUE(whole.ok()) << whole.error;
    // The place is counted in the carried text, so it equals that of the same text linted
    // directly.
    EXPECT_EQ(places(lint_document(whole.bytes)), (std::vector<Place>{{1, 4, "unknown-command"}}));
    // Half the file keeps the start of the executable but loses its end.
    const std::vector<uint8_t> cut(whole.bytes.begin(),
                                   whole.bytes.begin() + static_cast<long>(whole.bytes.size() / 2));
    const LintReport damaged = lint_document(cut);
    EXPECT_TRUE(damaged.has_error());
    EXPECT_EQ(places(damaged), (std::vector<Place>{{0, 0, "bad-image"}}));
}

}  // namespace
}  // namespace selfdoc
