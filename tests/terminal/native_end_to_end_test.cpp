// selfdoc pack --native: the executable it writes shows its own document; a bad payload is handled safely.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

#include "front/headless/player.h"
#include "host/document_file.h"
#include "host/host_file.h"
#include "host/native_image.h"
#include "process_end.h"
#include "support/pty_session.h"
#include "support/scratch_dir.h"
#include "support/shell_run.h"

namespace selfdoc {
namespace {

class NativeExecutable : public test::ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        text_ = (dir_ / "native.txt").string();
        exe_ = (dir_ / "native.bin").string();
        ASSERT_EQ(write_file_bytes(text_, std::vector<uint8_t>(text.begin(), text.end())), "");
        const std::string command = std::string(SELFDOC_BINARY) + " pack --native " + text_ + " -o " + exe_;
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // The first page of `file` as the virtual PC shows it.
    static PlayResult first_page(const std::string& file) {
        const auto loaded = load_document_file(file);
        EXPECT_NE(loaded.image, nullptr) << loaded.error;
        return play(*loaded.image, {});
    }
    static bool shows(const test::PtySession& session, const PlayResult& pc) {
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                if (session.screen().cell(r, c).glyph != test::expected_colour_cell(pc.character_at(r, c), 0).glyph)
                    return false;
        return true;
    }
    // Overwrites the bytes at `offset` from the end of the executable.
    void patch_from_end(size_t offset, std::vector<uint8_t> bytes) {
        auto file = read_file_bytes(exe_).bytes;
        std::copy(bytes.begin(), bytes.end(), file.end() - static_cast<ptrdiff_t>(offset));
        ASSERT_EQ(write_file_bytes(exe_, file), "");
    }

    void cut_from_end(size_t count) {
        auto file = read_file_bytes(exe_).bytes;
        file.resize(file.size() - count);
        ASSERT_EQ(write_file_bytes(exe_, file), "");
    }
    // Runs `command` without a terminal: its wait status and what it wrote to standard output and error.
    static std::pair<int, std::string> run_command(const std::string& command) {
        FILE* pipe = popen((command + " </dev/null 2>&1").c_str(), "r");
        std::string output;
        char piece[4096];
        for (size_t n; pipe && (n = fread(piece, 1, sizeof piece, pipe)) > 0;) output.append(piece, n);
        return {pipe ? pclose(pipe) : -1, output};
    }

    static constexpr std::string_view text = "~1EA native document\nits second line\n";
    std::string text_, exe_;
};

TEST_F(NativeExecutable, ShowsTheDocumentItCarries) {
    test::PtySession session(exe_, {}, 25, 80, {});
    EXPECT_TRUE(session.wait_for([&] { return shows(session, first_page(text_)); })) << session.row_text(1);
    session.type("\x1b");
    ASSERT_TRUE(test::exited_with(session.wait_exit(), 0));
}

// A native executable whose trailer is damaged, or that was cut short, is refused with exit code 2
// and a message that names it and the fault: when it is run, and by play and view.
TEST_F(NativeExecutable, ADamagedOrCutExecutableIsRefusedWhenRunAndByEveryCommand) {
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* fault;
    };
    // clang-format off
    const Case cases[] = {
        {"a payload length that no longer fits", [&] { patch_from_end(4, {0x01, 0x00, 0x00, 0x00}); }, "trailer"},
        {"a payload offset that no longer fits", [&] { patch_from_end(8, {0x00, 0x00, 0x00, 0x00}); }, "trailer"},
        {"cut inside the image", [&] { cut_from_end(native_trailer_bytes + 100); }, "cut short"},
        {"cut inside the trailer", [&] { cut_from_end(3); }, "cut short"},
    };
    // clang-format on
    const auto pristine = read_file_bytes(exe_).bytes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(write_file_bytes(exe_, pristine), "");
        c.damage();
        for (const std::string& command : {exe_, std::string(SELFDOC_BINARY) + " play " + exe_ + " --keys ''",
                                           std::string(SELFDOC_BINARY) + " view " + exe_}) {
            SCOPED_TRACE(command);
            const auto [status, output] = run_command(command);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << output;
            EXPECT_NE(output.find(exe_ + ": "), std::string::npos) << output;
            EXPECT_NE(output.find(c.fault), std::string::npos) << output;
        }
    }
}

TEST_F(NativeExecutable, AFaultyCarriedImageIsRefusedWithAMessage) {
    // The image's last bytes are its LineTable: its final entry no longer points at the text's end.
    patch_from_end(native_trailer_bytes + 2, {0xFF, 0xFF});
    test::PtySession session(exe_, {}, 25, 80, {});
    ASSERT_TRUE(test::exited_with(session.wait_exit(), 2)) << session.output();
    EXPECT_NE(session.output().find(exe_), std::string::npos) << session.output();
}

// The commands that read an image read the one a native executable carries, as they read a DOS image.
TEST_F(NativeExecutable, InfoUnpackAndPlayGiveWhatTheDosImageGives) {
    const std::string dos = exe_ + ".exe";
    ASSERT_EQ(std::system((std::string(SELFDOC_BINARY) + " pack " + text_ + " -o " + dos).c_str()), 0);
    const auto output = [](const std::string& arguments) {
        const test::ShellRun run = test::run_shell(std::string(SELFDOC_BINARY) + " " + arguments + " 2>&1");
        return (run.status >= 0 ? std::to_string(run.status) : "signal") + ":" + run.out;
    };
    const auto without_first_line = [](const std::string& text) { return text.substr(text.find('\n') + 1); };
    EXPECT_EQ(without_first_line(output("info " + exe_)), without_first_line(output("info " + dos)));
    for (const std::string command : {"unpack ", "unpack --utf8 ", "play --json --keys '<PgDn>' "}) {
        const std::string from_native = output(command + exe_);
        EXPECT_EQ(from_native.substr(0, 2), "0:") << command << from_native;
        EXPECT_EQ(from_native, output(command + dos)) << command;
        EXPECT_EQ(from_native, output(command + "- <" + exe_)) << command << "from standard input";
    }
}

TEST_F(NativeExecutable, ViewOfANativeExecutableShowsItsDocument) {
    test::PtySession session({"view", exe_});
    EXPECT_TRUE(session.wait_for([&] { return shows(session, first_page(text_)); })) << session.row_text(1);
}

}  // namespace
}  // namespace selfdoc
