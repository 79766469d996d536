// selfdoc view and the bare command line: usage errors, bad files, help, and no terminal to show on.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_file.h"
#include "process_end.h"
#include "support/document.h"
#include "support/pty_session.h"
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
        {"view --printer cat " + text, 0, "hi\n"},
        {text, 0, "hi\n"},
        {"", 0, "Welcome to selfdoc: a text and the viewer that shows it, in one file."},
        {"frobnicate", 1, "selfdoc: 'frobnicate' is neither a command nor a file\nTry 'selfdoc --help'.\n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const test::ShellRun r = run(c.arguments);
        EXPECT_EQ(r.status, c.exit_code) << c.arguments << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.arguments << "\n" << r.out;
    }
}

// Where standard output is no terminal, view writes the document's text there as a pager does: every line
// in UTF-8, the markup taken out. The viewer itself needs a terminal on both sides, and says so.
TEST(ViewCommand, WhereNoTerminalShowsItTheTextGoesToStandardOutput) {
    const test::ScratchFolder folder;
    const auto path = [&](const char* name) { return (folder.path() / name).string(); };
    const std::string document =
        "~1FTitle ~#1here~/R\n~/H{A title}shown ~~ tilde ~{brace} ~/X{ls}\xE2\x95\x90\n~/QLast\n";
    const std::string script = "# ~/.profile\nif [ -f ~/.bash_aliases ]; then\n";
    ASSERT_EQ(write_file_bytes(path("doc.txt"), test::bytes_of(document)), "");
    ASSERT_EQ(write_file_bytes(path("script"), test::bytes_of(script)), "");
    const std::string binary = SELFDOC_BINARY;
    ASSERT_EQ(test::run_shell(binary + " pack " + path("doc.txt") + " -o " + path("DOC.EXE")).status, 0);
    const std::string shown = "Title here\nshown ~ tilde {brace} \u2550\nLast\n";
    struct Case {
        std::string command;
        std::string out;  // standard output and error
    };
    const Case cases[] = {
        {binary + " " + path("doc.txt") + " 2>&1 | head -2", "Title here\nshown ~ tilde {brace} \u2550\n"},
        {binary + " view " + path("DOC.EXE") + " 2>&1 | cat", shown},
        {"cat " + path("doc.txt") + " | " + binary + " 2>&1 | cat", document},  // standard input is plain
        {"cat " + path("doc.txt") + " | " + binary + " view --markup - 2>&1 | cat", shown},
        {binary + " " + path("script") + " 2>&1 | cat",
         script + path("script") +
             ": read as plain text: line 1 \"~/.\" is no markup (--markup reads it as a document)\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(test::run_shell(c.command).out, c.out) << c.command;

    test::PtySession session("/bin/sh", {"-c", binary + " " + path("doc.txt") + " </dev/null"}, 25, 80, {});
    EXPECT_TRUE(session.wait_for_text("Wrong video mode, cannot display text"));
    EXPECT_TRUE(session.wait_for_text("selfdoc: standard input and output are not a terminal"));
    EXPECT_TRUE(test::exited_with(session.wait_exit(), 0));
}

// On the terminal a text read plain for its tildes is shown as it stands, and the line that says so comes
// once the viewer has ended.
TEST(ViewCommand, TheLineOnAPlainReadingComesAfterTheViewer) {
    const test::ScratchFolder folder;
    const std::string script = (folder.path() / "script").string();
    ASSERT_EQ(write_file_bytes(script, test::bytes_of("if [ -f ~/.bash_aliases ]; then\n")), "");
    test::PtySession session({script});
    EXPECT_TRUE(session.wait_for([&] { return session.row_text(1).starts_with("if [ -f ~/.bash_aliases ]; then "); }))
        << session.row_text(1);
    const std::string note = ": read as plain text: line 1 \"~/.\" is no markup (--markup reads it as a document)";
    EXPECT_EQ(session.output().find(note), std::string::npos);
    session.type("\x1b");
    EXPECT_TRUE(session.wait_for_text(note));
    EXPECT_TRUE(test::exited_with(session.wait_exit(), 0));
}

// The lines of a help text that an 80-column terminal would wrap.
std::string lines_wider_than_80(const std::string& text) {
    std::string wide;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto columns = std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
        if (columns > 80) wide += line + "\n";
    }
    return wide;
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
    EXPECT_EQ(lines_wider_than_80(usage), "");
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
        EXPECT_EQ(lines_wider_than_80(help.out), "") << c.command;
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
