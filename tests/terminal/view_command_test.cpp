// selfdoc view and the bare command line: usage errors, bad files, help, and no terminal to show on.
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

#include "image/host_file.h"

namespace selfdoc {
namespace {

struct CommandRun {
    int exit_code;
    std::string output;  // standard output and error
};

CommandRun run(const std::string& arguments) {
    const std::string command = std::string(SELFDOC_BINARY) + " " + arguments + " </dev/null 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char chunk[4096];
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(ViewCommand, ExitCodesAndMessages) {
    const std::string text = ::testing::TempDir() + "selfdoc_view_text.txt";
    ASSERT_EQ(write_file_bytes(text, std::vector<uint8_t>{'h', 'i', '\n'}), "");
    struct Case {
        std::string arguments;
        int exit_code;
        const char* says;
    };
    const Case cases[] = {
        {"view", 1, "selfdoc view: missing FILE"},
        {"view --bogus " + text, 1, "unknown option --bogus"},
        {"view " + text + " " + text, 1, "more than one FILE"},
        {"view " + text + " --printer", 1, "--printer needs a value"},
        {"view /nonexistent/doc.exe", 2, "/nonexistent/doc.exe: cannot be read"},
        {"view --help", 0, "usage: selfdoc [view] FILE [--printer CMD]"},
        {"--help", 0, "selfdoc pack TEXT -o OUT"},
        {"view --printer cat " + text, 0, "Wrong video mode, cannot display text\nselfdoc: standard input and output are not a terminal"},
        {text, 0, "Wrong video mode, cannot display text"},
        {"", 0, "Wrong video mode, cannot display text"},
        {"frobnicate", 1, "selfdoc: 'frobnicate' is neither a command nor a file\nTry 'selfdoc --help'.\n"},
        {"view - < " + text, 0, "Wrong video mode, cannot display text"},
    };
    for (const auto& c : cases) {
        const CommandRun r = run(c.arguments);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.arguments << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.arguments << "\n" << r.output;
    }
    std::remove(text.c_str());
}

// One parser reads every command's words: the same fault gets the same words in each.
TEST(CommandLine, EveryCommandWordsItsUsageErrorsAlike) {
    struct Case {
        std::string command;
        std::string valued;  // an option that takes a value
        std::string flag;    // one that takes none, when the command has one
    };
    const Case cases[] = {
        {"view", "--printer", "--mouse"}, {"pack", "--title", "--native"}, {"unpack", "--output", "--utf8"},
        {"info", "", ""},                 {"play", "--keys", "--json"},    {"lint", "--format", ""},
        {"shot", "--keys", "--frames"},   {"watch", "--printer", "--mouse"},
    };
    for (const Case& c : cases) {
        const std::string hint = "\nTry 'selfdoc " + c.command + " --help'.\n";
        EXPECT_EQ(run(c.command + " --bogus").output, "selfdoc " + c.command + ": unknown option --bogus" + hint);
        if (!c.valued.empty()) {
            EXPECT_EQ(run(c.command + " x " + c.valued).output, "selfdoc " + c.command + ": " + c.valued + " needs a value" + hint);
        }
        if (!c.flag.empty()) {
            EXPECT_EQ(run(c.command + " x " + c.flag + "=1").output, "selfdoc " + c.command + ": " + c.flag + " takes no value" + hint);
        }
        const CommandRun help = run(c.command + " --help");
        EXPECT_EQ(help.exit_code, 0);
        EXPECT_EQ(help.output.rfind("usage: selfdoc ", 0), 0u) << help.output;
        for (const std::string& option : {c.valued, c.flag, std::string("--help")}) {
            if (!option.empty()) {
                EXPECT_NE(help.output.find(option), std::string::npos) << c.command << " --help lacks " << option;
            }
        }
    }
}

}  // namespace
}  // namespace selfdoc
