// A pager's keys on a plain text: they stand for the viewer's keys while the page is shown, prompts take them
// as typed, auto-scroll keeps its Space, and a document keeps the viewer's keys alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <ostream>
#include <thread>

#include "core/main_loop.h"
#include "front/headless/player.h"
#include "front/terminal/terminal.h"
#include "front/terminal/terminal_client.h"
#include "front/terminal/terminal_keys.h"
#include "host/document_file.h"
#include "host/host_file.h"
#include "image/pack.h"
#include "process_end.h"
#include "screen_compare.h"
#include "support/document.h"
#include "support/pty_session.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

// The fields a run ends with that tell the keys' effects apart.
struct Ending {
    int top_line;
    std::string search_pattern;
    friend bool operator==(const Ending&, const Ending&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Ending& e) {
        return out << "top_line " << e.top_line << ", search_pattern \"" << e.search_pattern << "\"";
    }
};

Ending ending_of(const DocumentImage& image) {
    const auto pattern = image.buffer(field::search_pattern);
    std::string text;
    for (size_t i = 0; i < pattern.size() && pattern[i] != 0; ++i) text += static_cast<char>(pattern[i]);
    return {static_cast<int16_t>(image.get(field::top_line)), text};
}

// The viewer in the terminal client on a pipe, the bytes typed ahead. Each script ends the viewer itself;
// should it not, the end of its input after a while winds it down.
Ending typed_ahead(std::string_view bytes, bool pager_keys) {
    const auto document = test::lines_with(200, {{50, "a big line"}});
    int input[2];
    if (pipe(input) != 0) return {-1, "no pipe"};
    const int output = open("/dev/null", O_WRONLY | O_CLOEXEC);
    (void)write(input[1], bytes.data(), bytes.size());
    std::atomic<bool> ended = false;
    std::thread watchdog([&] {
        for (int waited = 0; waited < 10'000 && !ended; waited += 10) usleep(10'000);
        close(input[1]);
    });
    TerminalModes modes(input[0]);  // no terminal: raw mode is never entered
    SignalPipe signals;
    TerminalSetup setup;
    setup.input_fd = input[0];
    setup.output_fd = output;
    setup.pager_keys = pager_keys;
    TerminalClient client(setup, modes, signals);
    VirtualPc pc(*document, client, {3, {}});
    Viewer viewer{*document, pc};
    start_viewer(viewer);
    ended = true;
    watchdog.join();
    close(input[0]);
    close(output);
    return ending_of(*document);
}

Ending played(const std::string& keys) {
    const auto document = test::lines_with(200, {{50, "a big line"}});
    PlayOptions options;
    options.keys = keys;
    return ending_of(*play(*document, options).image);
}

TEST(PagerKeys, TypedAheadTheyActAsTheKeysTheyStandForAndPromptsTakeThemAsTyped) {
    struct Case {
        const char* typed;
        bool pager_keys;
        const char* script;  // the viewer's keys that do the same
    };
    // clang-format off
    const Case cases[] = {
        {"   bq", true, "<PgDn> <PgDn> <PgDn> <PgUp>"},
        {"Gq", true, "<End>"},
        {"Ggq", true, "<End> <Home>"},
        {"jj\rkq", true, "<Down> <Down> <Down> <Up>"},
        {"q ", true, ""},                                 // Space is never read: the viewer has ended
        {"/big\rq", true, "F b i g <Enter>"},             // b and g typed into the prompt
        {"/a b\r jq", true, "F a <Space> b <Enter> <PgDn> <Down>"},
        {"/big\rnq", true, "F b i g <Enter> C"},         // n finds again, as C
        {"N42\rq", true, "N 4 2 <Enter>"},                // the capital stays the viewer's N
        // Space pauses auto-scroll, as the viewer has it, and q stops it and quits. A pager's key waits
        // for the viewer to ask for a key, so Space comes at the check after the first step.
        {"\x13 q", true, "<Ctrl-S> <wait 1> <Space>"},
        {" Gjbq\x1b", false, ""},                         // a document: none of them acts
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.typed)));
        EXPECT_EQ(typed_ahead(c.typed, c.pager_keys), played(c.script));
    }
}

TEST(PagerKeys, EachStandsForOneKeyAndSpaceOnlyWhereItPages) {
    struct Case {
        KeyPress typed;
        std::optional<KeyPress> paging, scrolling;  // with space_pages, and without
    };
    constexpr KeyPress esc{0x01, 0x1B}, page_down{0x51, 0}, down{0x50, 0}, find_again{0x2E, 'c'};
    // clang-format off
    const Case cases[] = {
        {{0x10, 'q'}, esc, esc}, {{0x39, ' '}, page_down, std::nullopt}, {{0x1C, '\r'}, down, down},
        {{0x10, 'Q'}, std::nullopt, std::nullopt},  // only the lower case quits
        {{0x10, 0}, std::nullopt, std::nullopt},    // Alt+Q
        {{0x31, 'n'}, find_again, find_again},
        {{0x31, 'N'}, std::nullopt, std::nullopt},  // the viewer's N
        {{0, '/'}, std::nullopt, std::nullopt},     // no key of the keyboard's
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.typed.scan) << "," << int(c.typed.character));
        EXPECT_EQ(pager_key(c.typed, true), c.paging);
        EXPECT_EQ(pager_key(c.typed, false), c.scrolling);
    }
}

class PagerKeysOnAPty : public test::ScratchDir {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScratchDir::SetUp());
        path_ = (dir_ / "notes.txt").string();
        ASSERT_EQ(write_file_bytes(path_, test::bytes_of(test::numbered_text(200))), "");
    }

    // The page the terminal should show after the viewer's `keys`, with the key help of a plain text.
    PlayResult plain_text_after(const std::string& keys) const {
        TextLoading plain;
        plain.plain = true;
        const auto document = load_document_file(path_, plain).image;
        use_pager_key_help(*document);
        PlayOptions options;
        options.keys = keys;
        return play(*document, options);
    }

    std::string path_;
};

TEST_F(PagerKeysOnAPty, APlainTextPagesAsAPagerDoesAndQEndsIt) {
    struct Step {
        const char* typed;
        const char* script;  // the viewer's key it stands for
        const char* row;     // the Row figure then
    };
    const Step steps[] = {{"", "", "Row=0001"},
                          {" ", "<PgDn>", "Row=0024"},
                          {"b", "<PgUp>", "Row=0001"},
                          {"G", "<End>", "Row=0178"},
                          {"g", "<Home>", "Row=0001"}};
    test::PtySession session({"view", "--plain", path_});
    std::string script;
    for (const Step& step : steps) {
        script += std::string(" ") + step.script;
        session.type(step.typed);
        ASSERT_TRUE(test::comes_to_show(session, plain_text_after(script))) << "after" << script;
        EXPECT_NE(session.row_text(24).find(step.row), std::string::npos) << session.row_text(24);
    }
    EXPECT_TRUE(session.row_text(24).starts_with("q=Quit,")) << session.row_text(24);
    session.type("q");
    EXPECT_TRUE(test::exited_with(session.wait_exit(), 0));
}

TEST_F(PagerKeysOnAPty, ADocumentKeepsTheViewersKeysAlone) {
    const std::string image = (dir_ / "NOTES.EXE").string();
    const auto document = test::make_document(test::numbered_text(200));
    ASSERT_EQ(write_file_bytes(image, image_file_bytes(*document)), "");
    test::PtySession session({"view", image});
    PlayOptions options;
    options.keys = "<PgDn>";
    const PlayResult paged = play(*document, options);
    ASSERT_TRUE(test::comes_to_show(session, play(*document, {})));
    session.type("qG\x1b[6~");  // q and G do nothing; PgDn pages from the first page
    ASSERT_TRUE(test::comes_to_show(session, paged));
    EXPECT_TRUE(session.row_text(24).starts_with("Esc=Quit,")) << session.row_text(24);
    session.type("\x1b");
    EXPECT_TRUE(test::exited_with(session.wait_exit(), 0));
}

}  // namespace
}  // namespace selfdoc
