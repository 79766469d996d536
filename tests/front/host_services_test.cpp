// The player's host side: a started command's output on the virtual screen, printer output, files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "front/headless/headless_client.h"
#include "front/headless/player.h"
#include "support/child_process.h"
#include "support/document.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

// Lays out a DOS exec call in the segment: the program path, the tail "/C text" and the block.
void exec_command(Viewer& v, std::string_view program, std::string_view text) {
    const std::string tail = "/C " + std::string(text);
    for (size_t i = 0; i < program.size(); ++i)
        v.image.set_byte(static_cast<uint16_t>(0x3000 + i), static_cast<uint8_t>(program[i]));
    v.image.set_byte(static_cast<uint16_t>(0x3000 + program.size()), 0);
    v.image.set_byte(0x3200, static_cast<uint8_t>(tail.size()));
    for (size_t i = 0; i < tail.size(); ++i)
        v.image.set_byte(static_cast<uint16_t>(0x3201 + i), static_cast<uint8_t>(tail[i]));
    v.image.set_byte(static_cast<uint16_t>(0x3201 + tail.size()), '\r');
    v.image.set_word(0x3100, 0);
    v.image.set_word(0x3102, 0x3200);
    v.image.set_word(0x3104, v.pc.program_segment());
    v.pc.exec_program(v.at(0x3000), v.at(0x3100));
}

FarPointer put_name(Viewer& v, std::string_view name) {
    for (size_t i = 0; i < name.size(); ++i)
        v.image.set_byte(static_cast<uint16_t>(0x4000 + i), static_cast<uint8_t>(name[i]));
    v.image.set_byte(static_cast<uint16_t>(0x4000 + name.size()), 0);
    return v.at(0x4000);
}

class HostServices : public test::InScratchDirectory {
protected:
    std::unique_ptr<DocumentImage> doc_ = test::make_document("x\n");
};

TEST_F(HostServices, CommandTextReachesTheShellWholeAndItsOutputLandsOnTheScreen) {
    // The command runs in the working folder, the test's own; a tail is 126 bytes at most.
    const std::string text = "printf 'one\\ntwo'; echo \"q'>x\"; echo \"a  b\" > out; echo err >&2";
    PlayOptions options;
    options.environment = {"COMSPEC=/bin/sh"};
    const PlayResult r = play_program(*doc_, options, [&](Viewer& v) {
        v.pc.scroll_window_down(0, ScreenWindow{}, 0x1F);
        v.pc.set_cursor(0, 0);
        exec_command(v, "/bin/sh", text);
        v.pc.exit_program(0);
    });
    EXPECT_EQ(r.commands, std::vector<std::string>{"/C " + text});
    EXPECT_EQ(contents("out"), "a  b\n");
    EXPECT_EQ(r.screen[0].substr(0, 4), "one ");
    EXPECT_EQ(r.screen[1].substr(0, 8), "twoq'>x ");
    EXPECT_EQ(r.screen[2].substr(0, 4), "err ");
    EXPECT_EQ(r.cursor, (CursorPosition{3, 0}));
    EXPECT_EQ(r.attribute_at(1, 2), 0x1F);
}

TEST_F(HostServices, PrinterCommandReceivesTheBytesOnClose) {
    PlayOptions options;
    options.printer_command = "cat > '" + (dir_ / "printed").string() + "'";
    const std::string text("page one\r\n\x0Cpage two~1E\r\n", 24);
    const PlayResult r = play_program(*doc_, options, [&](Viewer& v) {
        const auto handle = v.pc.create_file(put_name(v, "lpt2"));
        ASSERT_TRUE(handle);
        for (size_t i = 0; i < text.size(); ++i)
            v.image.set_byte(static_cast<uint16_t>(0x5000 + i), static_cast<uint8_t>(text[i]));
        v.pc.write_file(*handle, v.at(0x5000), static_cast<uint16_t>(text.size()));
        v.pc.close_file(*handle);
        v.pc.exit_program(0);
    });
    EXPECT_EQ(contents("printed"), text);
    ASSERT_EQ(r.written.size(), 1u);
    EXPECT_EQ(r.written[0].name, "lpt2");
    EXPECT_EQ(r.written[0].bytes, text.size());
}

// A document's command gets its time limit and no more, and nothing it started outlives it: a process
// left in the background or output without end never holds the run or grows it.
TEST_F(HostServices, HeadlessCommandsEndWithinTheirLimitAndTakeTheirProcessesWithThem) {
    struct Case {
        const char* command;
        const char* first_row;  // the start of screen row 0 at the end
    };
    const Case cases[] = {
        {"sleep 60 & echo bg; echo $! > pid", "bg "},
        {"echo $$ > pid; yes", "y "},
        {"echo $$ > pid; echo started; exec sleep 60", "started "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        PlayOptions options;
        options.environment = {"COMSPEC=/bin/sh"};
        // Long enough for the shell to start and write its pid on a loaded machine under the sanitizers.
        options.command_timeout_ms = 1500;
        options.max_ticks = 50;
        const PlayResult r = play_program(*doc_, options, [&](Viewer& v) {
            v.pc.scroll_window_down(0, ScreenWindow{}, 0x1F);
            v.pc.set_cursor(0, 0);
            exec_command(v, "/bin/sh", c.command);  // in the working folder, the test's own
            v.pc.exit_program(0);
        });
        EXPECT_EQ(r.end, "exit");
        EXPECT_EQ(r.screen[0].substr(0, std::string_view(c.first_row).size()), c.first_row);
        const std::string pid = contents("pid");
        ASSERT_FALSE(pid.empty());
        EXPECT_TRUE(test::process_ends(std::stoi(pid))) << pid;
    }
}

// The printer's result reaches the PC: it fails when it cannot start or exits with a failure.
TEST_F(HostServices, APrinterThatFailsIsReportedToThePc) {
    struct Case {
        const char* printer;
        bool succeeded;
    };
    const Case cases[] = {
        {"cat > /dev/null", true},
        {"cat > /dev/null; exit 3", false},
        {"exec ./no-such-printer 2>/dev/null", false},
    };
    const std::string bytes = "page\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        PlayOptions options;
        options.printer_command = c.printer;
        auto image = std::make_unique<DocumentImage>(*doc_);
        HeadlessClient client(KeyScript{}, options, *image);
        VirtualPc pc(*image, client, {});
        EXPECT_EQ(client.printer_output(pc, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}),
                  c.succeeded);
    }
}

// What a command prints is not kept beyond the screen: its scrolls are not held for a terminal.
TEST_F(HostServices, ACommandsOutputIsKeptNowhereButOnTheScreen) {
    auto image = std::make_unique<DocumentImage>(*doc_);
    HeadlessClient client(KeyScript{}, PlayOptions{}, *image);
    VirtualPc pc(*image, client, {});
    client.run_interpreter(pc, "/bin/sh", "seq 5000");
    EXPECT_TRUE(pc.take_scrolls().empty());
    EXPECT_EQ(screen_text(pc.video())[23].substr(0, 5), "5000 ");
}

TEST_F(HostServices, EnvironmentReachesTheBlockInOrder) {
    PlayOptions options;
    options.environment = {"A=1", "COMSPEC=/bin/sh"};
    std::string block;
    (void)play_program(*doc_, options, [&](Viewer& v) {
        const uint16_t segment = v.image.get(psp::environment_segment);
        for (uint16_t i = 0; i < 22; ++i) block += static_cast<char>(v.pc.read_memory({segment, i}));
        v.pc.exit_program(0);
    });
    EXPECT_EQ(block, std::string("A=1\0COMSPEC=/bin/sh\0\0\0", 22));
}

}  // namespace
}  // namespace selfdoc
