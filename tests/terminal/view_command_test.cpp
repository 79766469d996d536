// selfdoc view and the bare command line: usage errors, bad files, help, and no terminal to show on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/host_file.h"
#include "support/scratch_dir.h"
#include "support/shell_run.h"

namespace selfdoc {
namespace {

// Runs selfdoc with `arguments`, no standard input: its exit status and what it wrote to both outputs.
test::ShellRun run(const std::string& arguments) {
    return test::run_shell(std::string(SELFDOC_BINARY) + " " + arguments + " </dev/null 2>&1");
}

TEST(ViewCommand, ExitCodesAndMessages) {
    const test::ScratchFolder folder;
    const std::string text = (folder.path() / "view.txt").string();
    ASSERT_EQ(write_file_bytes(text, std::vector<uint8_t>{'h', 'i', '\n'}), "");
    struct Case {
        std::string arguments;
        int exit_code;
        const char* says;
    };
    // clang-format off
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
    // clang-format on
    for (const auto& c : cases) {
        const test::ShellRun r = run(c.arguments);
        EXPECT_EQ(r.status, c.exit_code) << c.arguments << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.arguments << "\n" << r.out;
    }
}

// One parser reads every command's words: the same fault gets the same words in each.
TEST(CommandLine, EveryCommandWordsItsUsageErrorsAlike) {
    struct Case {
        std::string command;
        std::string valued;  // an option that takes a value
        std::string flag;    // one that takes none, when the command has one
    };
    // clang-format off
    const Case cases[] = {
        {"view", "--printer", "--mouse"}, {"pack", "--title", "--native"}, {"unpack", "--output", "--utf8"},
        {"info", "", ""},                 {"play", "--keys", "--json"},    {"lint", "--format", ""},
        {"shot", "--keys", "--frames"},   {"watch", "--printer", "--mouse"},
    };
    // clang-format on
    const std::string usage = run("--help").out;
    for (const Case& c : cases) {
        const std::string listed = c.command == "view" ? "  selfdoc [view] " : "  selfdoc " + c.command + " ";
        EXPECT_NE(usage.find(listed), std::string::npos) << "selfdoc --help lacks " << c.command;
        const std::string hint = "\nTry 'selfdoc " + c.command + " --help'.\n";
        EXPECT_EQ(run(c.command + " --bogus").out, "selfdoc " + c.command + ": unknown option --bogus" + hint);
        if (!c.valued.empty()) {
            EXPECT_EQ(run(c.command + " x " + c.valued).out,
                      "selfdoc " + c.command + ": " + c.valued + " needs a value" + hint);
        }
        if (!c.flag.empty()) {
            EXPECT_EQ(run(c.command + " x " + c.flag + "=1").out,
                      "selfdoc " + c.command + ": " + c.flag + " takes no value" + hint);
        }
        const test::ShellRun help = run(c.command + " --help");
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind("usage: selfdoc ", 0), 0u) << help.out;
        for (const std::string& option : {c.valued, c.flag, std::string("--help")}) {
            if (!option.empty()) {
                EXPECT_NE(help.out.find(option), std::string::npos) << c.command << " --help lacks " << option;
            }
        }
    }
}

// The options each command's --help lists (made from its option table): the words of its left column.
std::vector<std::string> options_in_help(const std::string& help) {
    std::vector<std::string> options;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("  -")) continue;
        std::istringstream words(line.substr(0, line.find("  ", 2)));
        for (std::string word; words >> word;)
            if (word.starts_with('-')) options.push_back(word.ends_with(',') ? word.substr(0, word.size() - 1) : word);
    }
    return options;
}

// What the bash completion offers for the words `line` (the last one being completed), in an empty folder.
std::string completed(const std::string& line) {
    const std::string script = std::string(SELFDOC_SOURCE_DIR) + "/scripts/selfdoc-completion.bash";
    const std::string command =
        "d=$(mktemp -d) && cd \"$d\" && bash -c 'source " + script + " && COMP_WORDS=(" + line +
        ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _selfdoc; echo \" ${COMPREPLY[*]} \"'; rmdir \"$d\"";
    return test::run_shell(command).out;
}

// The bash completion offers every command and each of its options, so it cannot fall behind the tables.
TEST(CommandLine, TheCompletionOffersEveryCommandAndOption) {
    for (const std::string command : {"view", "pack", "unpack", "info", "play", "lint", "shot", "watch"}) {
        EXPECT_EQ(completed("selfdoc " + command.substr(0, 3)), " " + command + " \n") << command;
        const std::string offered = completed("selfdoc " + command + " -");
        const auto options = options_in_help(run(command + " --help").out);
        ASSERT_GT(options.size(), 0u) << command;
        for (const std::string& option : options)
            EXPECT_NE(offered.find(" " + option + " "), std::string::npos)
                << command << " " << option << ":" << offered;
    }
}

}  // namespace
}  // namespace selfdoc
