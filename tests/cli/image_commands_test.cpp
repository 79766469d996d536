// The pack, unpack and info commands, run through the selfdoc binary: outputs, exit codes and messages.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/image_fixtures.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

// What one run of the binary left behind. `exit_code` is -1 when the shell's status is not a
// normal exit, a value no expected exit code here can match.
struct CommandRun {
    int exit_code;
    std::string out;
    std::string err;
};

// Replaces a file that exists. The length comes from the view, so zero bytes inside an image are
// written like others.
void spit(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A scratch directory; the binary runs inside it, so file names in messages stay short.
class ImageCommands : public test::ScratchDir {
protected:
    // An empty name gives the scratch directory itself, which the search for leftover files uses.
    fs::path at(const std::string& name) const { return dir_ / name; }

    // Runs selfdoc with `args` after the shell commands `setup`, its output to `out` (default: a file).
    CommandRun run(const std::vector<std::string>& args, const std::string& setup = "", std::string out = "") const {
        // An absolute path, as are the other redirections, so they do not depend on the `cd` in
        // the command.
        if (out.empty()) out = at("stdout").string();
        // `setup` lands directly before the binary, so it must end in a way that lets a command
        // follow: "ulimit -f 8;" runs first in the same shell, "cat IN.TXT |" feeds standard
        // input.
        std::string command = "cd '" + dir_.string() + "' && " + setup + " '" SELFDOC_BINARY "'";
        // Single quotes carry spaces, escape bytes and broken UTF-8 through the shell unchanged.
        // An argument must not hold a single quote itself.
        for (const auto& a : args) command += " '" + a + "'";
        // With a pipe in `setup`, the redirections and the exit status still belong to selfdoc,
        // the last command of the pipe.
        command += " >'" + out + "' 2>'" + at("stderr").string() + "'";
        const int status = std::system(command.c_str());
        // `out` is read from the default file even when the output went elsewhere, so a run with
        // its own target must not be judged by it.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::file_contents(at("stdout")),
                test::file_contents(at("stderr"))};
    }
};

// The comparison is byte for byte, so the reference text must already have the line ends that
// unpack gives back.
TEST_F(ImageCommands, PackInfoAndUnpackGiveTheReferenceDocumentBack) {
    const auto text = test::reference_text();
    const std::string text_bytes(text.begin(), text.end());
    spit(at("REF.TXT"), text_bytes);
    const auto packed = run({"pack", "REF.TXT", "-o", "REF.EXE", "--title", "The reference document"});
    ASSERT_EQ(packed.exit_code, 0) << packed.err;
    // The text takes 6716 bytes and the table 155 entries of two bytes, 310 in all; the other 5800
    // bytes are the same for every text, as the 5814-byte image further down shows with 8 + 6.
    EXPECT_EQ(fs::file_size(at("REF.EXE")), 12826u);

    const auto info = run({"info", "REF.EXE"});
    EXPECT_EQ(info.exit_code, 0) << info.err;
    // Lines are sought one by one, so their order is free; the line feed at the end of each keeps
    // a longer value from matching.
    for (const char* line :
         {"file size: 12826 bytes\n", "title: The reference document\n", "text length: 6716 bytes\n", "lines: 154\n",
          "line table: 155 entries at 31A4h\n", "text attribute: 1Fh\n", "valid: yes\n"})
        EXPECT_NE(info.out.find(line), std::string::npos) << line << info.out;

    // Without -o the text goes to standard output, and with it to the file; both ways must give
    // the same bytes.
    const auto to_stdout = run({"unpack", "REF.EXE"});
    EXPECT_EQ(to_stdout.exit_code, 0);
    EXPECT_EQ(to_stdout.out, text_bytes);
    EXPECT_EQ(run({"unpack", "REF.EXE", "-o", "BACK.TXT"}).exit_code, 0);
    EXPECT_EQ(test::file_contents(at("BACK.TXT")), text_bytes);
}

TEST_F(ImageCommands, OptionsReachTheImage) {
    // Both characters exist in CP437, so the text packs without --substitute.
    spit(at("T.TXT"), "caf\xC3\xA9 \xE2\x94\x80\n");
    spit(at("NOTICE.TXT"), "Our notice\n");
    const auto packed = run({"pack", "T.TXT", "-o", "T.EXE", "--set", "direct_video=1", "--set", "pending_marker=7",
                             "--notice", "NOTICE.TXT"});
    ASSERT_EQ(packed.exit_code, 0) << packed.err;
    const auto info = run({"info", "T.EXE"}).out;
    // No --title was given, so the title is the name of the text file.
    EXPECT_NE(info.find("title: T.TXT\n"), std::string::npos) << info;
    EXPECT_NE(info.find("direct_video=01h"), std::string::npos) << info;
    // The digit is stored as its character code, 37h, not as the number 7; direct_video above is
    // stored as a number.
    EXPECT_NE(info.find("pending_marker=37h"), std::string::npos) << info;
    // The notice is looked for in the raw image, as unpack gives back only the text.
    EXPECT_NE(test::file_contents(at("T.EXE")).find("Our notice"), std::string::npos);
    // Plain unpack gives CP437 bytes, 82h and C4h for the two characters, and the line feed has
    // become a carriage return and line feed.
    EXPECT_EQ(run({"unpack", "T.EXE"}).out, "caf\x82 \xC4\r\n");
    EXPECT_EQ(run({"unpack", "T.EXE", "--utf8"}).out, "caf\xC3\xA9 \xE2\x94\x80\r\n");

    // Read as CP437, the UTF-8 bytes are five characters of their own and are stored unchanged, so
    // unpack returns them without --utf8.
    ASSERT_EQ(run({"pack", "--encoding", "cp437", "T.TXT", "-o", "RAW.EXE"}).exit_code, 0);
    EXPECT_EQ(run({"unpack", "RAW.EXE"}).out, "caf\xC3\xA9 \xE2\x94\x80\r\n");
}

// --areas adds the table of the code areas behind the report; without it info shows none.
TEST_F(ImageCommands, InfoAreasShowsTheCodeAreasTable) {
    spit(at("A.TXT"), "one\n");
    ASSERT_EQ(run({"pack", "A.TXT", "-o", "A.EXE"}).exit_code, 0);
    const auto with = run({"info", "A.EXE", "--areas"});
    EXPECT_EQ(with.exit_code, 0) << with.err;
    // The search text spans the end of the report and the table's first lines, so it also fixes
    // that the table follows at once.
    const size_t table = with.out.find("valid: yes\narea           start   end    size   used\nentry stub     0100h");
    EXPECT_NE(table, std::string::npos) << with.out;
    // The end is exclusive: 1768h - 1674h = F4h = 244.
    EXPECT_NE(with.out.find("run command    1674h   1768h    244"), std::string::npos) << with.out;
    EXPECT_EQ(run({"info", "A.EXE"}).out.find("area "), std::string::npos);
}

TEST_F(ImageCommands, BadInputFilesExitWithTwoAndOneLineNamingTheFile) {
    spit(at("CR.TXT"), "one\ntwo\rthree\n");
    // No line end, yet the count is 60006 as for a text that has one: 60000 + 2 for the line end
    // added + 4 for two table entries.
    spit(at("BIG.TXT"), std::string(60000, 'b'));
    spit(at("PLAIN.TXT"), "just text\n");
    auto image = test::pack_text("ab\ncd\n").file;
    // The image is 5800 + 8 + 6 = 5814 bytes with the 6-byte line table last, so cutting 3 leaves
    // 5811 and ends inside that table.
    image.resize(image.size() - 3);
    spit(at("CUT.EXE"), std::string(image.begin(), image.end()));
    auto port = test::pack_text("ab\ncd\n").file;
    // The field takes two bytes, the low one first, so 34h and then 12h read as 1234h.
    port[0x221] = 0x34;  // crt_status_port 1234h: no adapter's, its retrace never comes
    port[0x222] = 0x12;
    spit(at("PORT.EXE"), std::string(port.begin(), port.end()));
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The expected text is the whole error output. /dev/zero has no end and no useful size, so its
    // refusal must come from counting while reading, unlike that of a large regular file.
    const Case cases[] = {
        {{"pack", "CR.TXT", "-o", "X.EXE"}, "CR.TXT: line 2: a carriage return without a line feed\n"},
        {{"pack", "BIG.TXT", "-o", "X.EXE"}, "BIG.TXT: text and line table take 60006 bytes; at most 59528 fit\n"},
        {{"pack", "NONE.TXT", "-o", "X.EXE"}, "NONE.TXT: cannot be read: No such file or directory\n"},
        {{"unpack", "CUT.EXE"},
         "CUT.EXE: file is truncated: header says 5814 bytes, file has 5811 (it ends inside the line table)\n"},
        {{"unpack", "PLAIN.TXT"}, "PLAIN.TXT: not an image (no MZ signature)\n"},
        {{"info", "CUT.EXE"},
         "CUT.EXE: file is truncated: header says 5814 bytes, file has 5811 (it ends inside the line table)\n"},
        {{"info", "PLAIN.TXT"}, "PLAIN.TXT: not an image (no MZ signature)\n"},
        {{"unpack", "PORT.EXE"}, "PORT.EXE: crt_status_port is 1234h, not 03BAh or 03DAh\n"},
        {{"play", "PORT.EXE", "--mode", "7", "--keys", "S <PgDn> <Esc>"},
         "PORT.EXE: crt_status_port is 1234h, not 03BAh or 03DAh\n"},
        {{"pack", "/dev/zero", "-o", "X.EXE"}, "/dev/zero: is too large (more than 64 MiB)\n"},
    };
    for (const auto& c : cases) {
        const auto result = run(c.args);
        EXPECT_EQ(result.exit_code, 2) << c.args[1];
        EXPECT_EQ(result.err, c.err);
    }
    // X.EXE is the output of every failing pack above, so one check after the loop covers them.
    EXPECT_FALSE(fs::exists(at("X.EXE")));
    // For a damaged image info still prints its report on standard output, besides the error and
    // exit code 2 checked above.
    const auto info = run({"info", "CUT.EXE"}).out;
    EXPECT_NE(info.find("title: NOTES.TXT\n"), std::string::npos) << info;
    EXPECT_NE(info.find("valid: no: file is truncated"), std::string::npos) << info;
}

// Exit code 1 means the command line is wrong, 2 that a file could not be used. A.EXE and B.TXT do
// not exist here, so these cases also show that the arguments are checked before files are opened.
TEST_F(ImageCommands, UsageErrorsExitWithOneAndAHint) {
    spit(at("A.TXT"), "a\n");
    // `first_line` leaves out the hint, which the loop builds from the subcommand in `args[0]`;
    // that must therefore come first.
    struct Case {
        std::vector<std::string> args;
        std::string first_line;
    };
    // clang-format off
    const Case cases[] = {
        {{"pack"}, "selfdoc pack: missing TEXT"},
        {{"pack", "A.TXT"}, "selfdoc pack: missing -o OUT"},
        {{"pack", "A.TXT", "B.TXT", "-o", "X"}, "selfdoc pack: more than one TEXT"},
        {{"pack", "A.TXT", "-o"}, "selfdoc pack: -o needs a value"},
        {{"pack", "A.TXT", "-o", "X", "--encoding", "latin1"}, "selfdoc pack: --encoding: unknown encoding 'latin1'; use utf8 or cp437"},
        {{"pack", "A.TXT", "-o", "X", "--set", "colour=1"}, "selfdoc pack: --set: unknown field 'colour'; settable: " + settable_field_names()},
        {{"pack", "A.TXT", "-o", "X", "--title"}, "selfdoc pack: --title needs a value"},
        {{"pack", "A.TXT", "-o", "X", "--frobnicate"}, "selfdoc pack: unknown option --frobnicate"},
        {{"unpack"}, "selfdoc unpack: missing IMAGE"},
        {{"unpack", "A.EXE", "--bogus"}, "selfdoc unpack: unknown option --bogus"},
        {{"info", "A.EXE", "B.EXE"}, "selfdoc info: more than one IMAGE"},
        {{"info", "A.EXE", "-o", "X"}, "selfdoc info: unknown option -o"},
        {{"pack", "A.TXT", "-o", "X", "--native=yes"}, "selfdoc pack: --native takes no value"},
        {{"pack", "A.TXT", "-o", "X", "--title=" + std::string(81, 't')},
         "selfdoc pack: --title: '" + std::string(81, 't') + "' has 81 characters; at most 80 fit"},
        {{"pack", "A.TXT", "-o", "A.TXT"}, "selfdoc pack: -o names TEXT itself: A.TXT"},
        {{"pack", "A.TXT", "--output=./A.TXT"}, "selfdoc pack: -o names TEXT itself: A.TXT"},
        {{"unpack", "A.TXT", "-o", "A.TXT"}, "selfdoc unpack: -o names IMAGE itself: A.TXT"},
        {{"pack", "A.TXT", "-o", "-", "--native"}, "selfdoc pack: --native needs a file to write with -o"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const auto result = run(c.args);
        EXPECT_EQ(result.exit_code, 1) << c.first_line;
        EXPECT_EQ(result.err, c.first_line + "\nTry 'selfdoc " + c.args[0] + " --help'.\n");
    }
    // Also covers the cases whose fault lies in an option after "-o X": nothing may be written
    // before the whole command line is accepted.
    EXPECT_FALSE(fs::exists(at("X")));
}

TEST_F(ImageCommands, EachSubcommandHasItsOwnHelp) {
    for (const std::string sub : {"pack", "unpack", "info"}) {
        const auto result = run({sub, "--help"});
        EXPECT_EQ(result.exit_code, 0) << sub;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(result.out.rfind("usage: selfdoc " + sub + " ", 0), 0u) << result.out;
    }
}

// What pack stores for each shaping option, read back with unpack.
TEST_F(ImageCommands, PackShapesTheTextAsItsOptionsSay) {
    // `err` is compared even on success: a replacement is reported on the error output while the
    // exit code stays 0.
    struct Case {
        std::string text;
        std::vector<std::string> options;
        std::string stored;
        std::string err;
    };
    // A tab fills up to the next stop: after one character, 7 spaces with the default of 8 and 2
    // spaces with 3. A width of 0 keeps the tab. With --plain each tilde is doubled, so the markup
    // is stored as text to be shown.
    const Case cases[] = {
        {"go ~/D ~1F\n", {"--plain"}, "go ~~/D ~~1F\r\n", ""},
        {"a\tb\n", {}, "a       b\r\n", ""},
        {"a\tb\n", {"--tabs", "3"}, "a  b\r\n", ""},
        {"a\tb\n", {"--tabs=0"}, "a\tb\r\n", ""},
        {"\xc2\xa9 x\n", {"--substitute"}, "(c) x\r\n", "1 character replaced\n"},
    };
    for (const auto& c : cases) {
        // The same two names serve every case, so each round overwrites the files of the one
        // before.
        spit(at("IN.TXT"), c.text);
        std::vector<std::string> args{"pack", "IN.TXT", "-o", "OUT.EXE"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto packed = run(args);
        EXPECT_EQ(packed.exit_code, 0) << c.text << packed.err;
        EXPECT_EQ(packed.err, c.err) << c.text;
        EXPECT_EQ(run({"unpack", "OUT.EXE", "-o", "-"}).out, c.stored) << c.text;
    }
    // Without --substitute, a character CP437 lacks is refused: the first named, all of them counted.
    const std::pair<std::string, std::string> refused[] = {
        {"\xc2\xa9 x\n", "; --substitute gives it a stand-in, and selfdoc lint lists what else to fix\n"},
        {"\xc2\xa9 x\n\xe2\x80\x94 \xe2\x84\xa2\n",
         "; 3 characters in all that CP437 lacks: --substitute gives them stand-ins, and selfdoc lint lists them\n"},
    };
    // The second text lacks three characters over two lines, yet both messages start with the same
    // place, that of the first one.
    for (const auto& [text, hint] : refused) {
        spit(at("IN.TXT"), text);
        EXPECT_EQ(run({"pack", "IN.TXT", "-o", "OUT.EXE"}).err,
                  "IN.TXT: line 1, column 1: U+00A9 \"\xc2\xa9\" has no CP437 character" + hint);
    }
    // IN.TXT still holds a text that pack refuses, so exit code 1 rather than 2 shows that the
    // option is judged before the text.
    EXPECT_EQ(run({"pack", "IN.TXT", "-o", "OUT.EXE", "--tabs", "81"}).exit_code, 1);
}

// Every command that reads a document takes "-" for standard input, and names it so.
TEST_F(ImageCommands, DashReadsStandardInputInEveryCommandThatReadsADocument) {
    spit(at("IN.TXT"), "go ~/q on\n");
    const auto lint = run({"lint", "-"}, "cat IN.TXT |");
    // A warning alone leaves lint's exit code at 0.
    EXPECT_EQ(lint.exit_code, 0) << lint.err;
    EXPECT_EQ(lint.out, "standard input:1:4: warning: unknown command 'q': it does nothing\n");
    // Only the start is compared: the name given to the input is the point here, the findings were
    // checked above.
    EXPECT_EQ(run({"lint", "-", "--format", "json"}, "cat IN.TXT |").out.rfind("{\"file\":\"standard input\",", 0), 0u);
    const auto shot = run({"shot", "-", "-o", "SHOT.svg"}, "cat IN.TXT |");
    EXPECT_EQ(shot.exit_code, 0) << shot.err;
    EXPECT_NE(test::file_contents(at("SHOT.svg")).find("go ~/q on"), std::string::npos);  // read plain
    const auto packed = run({"pack", "-", "-o", "IN.EXE"}, "cat IN.TXT |");
    EXPECT_EQ(packed.exit_code, 0) << packed.err;
    EXPECT_EQ(run({"unpack", "IN.EXE"}).out, "go ~/q on\r\n");
}

// Every option with a value takes it as the next word or after "=".
TEST_F(ImageCommands, ValuesFollowAnEqualsSignAsWellAsASpace) {
    spit(at("A.TXT"), "a\n");
    // In --set=hide_text=1 only the first equals sign separates option and value; the second
    // belongs to the value.
    const auto packed = run({"pack", "A.TXT", "--output=A.EXE", "--title=Equals", "--set=hide_text=1",
                             "--encoding=cp437"});
    ASSERT_EQ(packed.exit_code, 0) << packed.err;
    const auto info = run({"info", "A.EXE"}).out;
    EXPECT_NE(info.find("title: Equals\n"), std::string::npos) << info;
    EXPECT_NE(info.find("hide_text=01h"), std::string::npos) << info;
    ASSERT_EQ(run({"unpack", "A.EXE", "--output=BACK.TXT"}).exit_code, 0);
    EXPECT_EQ(test::file_contents(at("BACK.TXT")), "a\r\n");
}

TEST_F(ImageCommands, DoubleDashEndsTheOptions) {
    spit(at("-dash.txt"), "d\n");
    // The options stand before the double dash, since a word after it is a file name even if it
    // starts with a dash.
    ASSERT_EQ(run({"pack", "-o", "D.EXE", "--", "-dash.txt"}).exit_code, 0);
    // The double dash is accepted before an ordinary name too.
    EXPECT_EQ(run({"unpack", "--", "D.EXE"}).out, "d\r\n");
}

// A write that fails part way (here at the file size limit, as on a full disk) leaves the old file whole.
TEST_F(ImageCommands, AFailedWriteKeepsTheOldFile) {
    spit(at("LONG.TXT"), std::string(20000, 'x') + "\n");
    spit(at("SHORT.TXT"), "s\n");
    spit(at("OLD.EXE"), "the old file");
    // Ignoring the signal is inherited by the binary, so the write past the limit fails with an
    // error the command can report, instead of ending the process.
    const std::string limit = "trap '' XFSZ; ulimit -f 8;";  // 4 KiB: the image of LONG.TXT is larger
    // The short text needs --native to pass the limit by a wide margin; both ways of writing an
    // image must keep the old file.
    for (const auto& args : {std::vector<std::string>{"pack", "LONG.TXT", "-o", "OLD.EXE"},
                             std::vector<std::string>{"pack", "--native", "SHORT.TXT", "-o", "OLD.EXE"}}) {
        const auto result = run(args, limit);
        EXPECT_EQ(result.exit_code, 2) << args[1];
        // Only the start is compared, so the message may go on after the system's reason.
        EXPECT_EQ(result.err.rfind("OLD.EXE: cannot be written: File too large", 0), 0u) << result.err;
        EXPECT_EQ(test::file_contents(at("OLD.EXE")), "the old file");
    }
    // The new bytes are written under a temporary name with ".selfdoc-" in it, and a failure must
    // remove that file as well.
    for (const auto& entry : fs::directory_iterator(at("")))
        EXPECT_EQ(entry.path().filename().string().find(".selfdoc-"), std::string::npos) << entry.path();
}

TEST_F(ImageCommands, AWriteReplacesTheFileALinkNamesAndKeepsTheLink) {
    spit(at("A.TXT"), "a\n");
    spit(at("TARGET.EXE"), "old");
    // Permissions that a newly made file would not usually get, so finding them again below shows
    // they were carried over.
    fs::permissions(at("TARGET.EXE"), fs::perms(0640));
    // The target is relative and is looked up from the link's own folder.
    fs::create_symlink("TARGET.EXE", at("LINK.EXE"));
    ASSERT_EQ(run({"pack", "A.TXT", "-o", "LINK.EXE"}).exit_code, 0);
    // Replacing the link itself would leave a regular file here and the old content in TARGET.EXE.
    EXPECT_TRUE(fs::is_symlink(at("LINK.EXE")));
    EXPECT_EQ(test::file_contents(at("TARGET.EXE")).substr(0, 2), "MZ");
    EXPECT_EQ(fs::status(at("TARGET.EXE")).permissions(), fs::perms(0640));
    // A device must be written to directly; putting a new file in its place would turn it into a
    // regular file.
    EXPECT_EQ(run({"unpack", "TARGET.EXE", "-o", "/dev/null"}).exit_code, 0);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(ImageCommands, DashMeansStandardOutput) {
    spit(at("A.TXT"), "a\n");
    const auto packed = run({"pack", "A.TXT", "-o", "-"});
    ASSERT_EQ(packed.exit_code, 0) << packed.err;
    EXPECT_EQ(packed.out.substr(0, 2), "MZ");
    // The dash must not be taken for a file name.
    EXPECT_FALSE(fs::exists(at("-")));
    // Written back to a file and unpacked, the captured bytes prove to be a complete image with
    // nothing else printed among them.
    spit(at("A.EXE"), packed.out);
    EXPECT_EQ(run({"unpack", "A.EXE", "-o", "-"}).out, "a\r\n");
}

// Output that cannot be written is an error, whatever the command prints.
TEST_F(ImageCommands, AFullStandardOutputFailsEveryCommand) {
    spit(at("A.TXT"), "a\n");
    ASSERT_EQ(run({"pack", "A.TXT", "-o", "A.EXE"}).exit_code, 0);
    // clang-format off
    const std::vector<std::string> commands[] = {
        {"--help"}, {"--version"}, {"pack", "--help"}, {"info", "A.EXE"}, {"unpack", "A.EXE"},
        {"play", "A.EXE", "--keys", ""}, {"play", "A.EXE", "--json", "--keys", "<Esc>"}, {"pack", "A.TXT", "-o", "-"},
    };
    // clang-format on
    for (const auto& args : commands) {
        // Writes to /dev/full fail with "no space left", so a command that ignores the result of
        // its last write would end with 0 here. `out` is not looked at, as it would be left from
        // the earlier pack.
        const auto result = run(args, "", "/dev/full");
        EXPECT_EQ(result.exit_code, 2) << args[0] << " " << args.back();
        EXPECT_EQ(result.err, "standard output: cannot be written: No space left on device\n") << args[0];
    }
}

// Names and texts that messages quote show their control characters escaped, never raw.
TEST_F(ImageCommands, MessagesEscapeControlCharacters) {
    spit(at("A.TXT"), "a\n");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // clang-format off
    const Case cases[] = {
        {{"unpack", "\x1b]52;c;QQ==\a.exe"}, "\\x1B]52;c;QQ==\\x07.exe: cannot be read: No such file or directory\n"},
        {{"info", "\xc2\x9b" "31m\x7f"}, "\\u009B31m\\x7F: cannot be read: No such file or directory\n"},
        {{"pack", "\xe2\x80\xae" "txt.exe", "-o", "X"}, "\\u202Etxt.exe: cannot be read: No such file or directory\n"},
        {{"unpack", "bad\xff\xc0\x80"}, "bad\\xFF\\xC0\\x80: cannot be read: No such file or directory\n"},
        {{"pack", "A.TXT", "-o", "X", "--\x1b[2J"},
         "selfdoc pack: unknown option --\\x1B[2J\nTry 'selfdoc pack --help'.\n"},
        {{"play", "A.TXT", "--env", "\x1b[5m"}, "selfdoc play: --env: '\\x1B[5m' is not NAME=VALUE\nTry 'selfdoc play --help'.\n"},
        {{"play", "A.TXT", "--mode", "\xe2\x81\xa6"},
         "selfdoc play: --mode: '\\u2066' is not a number from 0 to 255\nTry 'selfdoc play --help'.\n"},
        {{"play", "A.TXT", "--keys", "<Esc\x1b[1m>"},
         "selfdoc play: bad key script: unknown key name <Esc\\x1B[1m>\nTry 'selfdoc play --help'.\n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const auto result = run(c.args);
        // The cases mix usage errors (1) and unreadable files (2), so only failure is asked for;
        // the exact message follows.
        EXPECT_NE(result.exit_code, 0);
        EXPECT_EQ(result.err, c.err);
    }
}

// A character that CP437 lacks is quoted in the message; a bidirectional control, escaped.
TEST_F(ImageCommands, PackQuotesARefusedControlCharacterEscaped) {
    // clang-format off
    spit(at("BIDI.TXT"), "ab\xe2\x80\xae" "cd\n");
    // clang-format on
    const auto result = run({"pack", "BIDI.TXT", "-o", "X.EXE"});
    EXPECT_EQ(result.exit_code, 2);
    // The raw bytes must be absent from the whole message, also from the place where the character
    // is quoted.
    EXPECT_EQ(result.err.find("\xe2\x80\xae"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("U+202E"), std::string::npos) << result.err;
}

TEST_F(ImageCommands, InfoEscapesTheFileName) {
    spit(at("A.TXT"), "a\n");
    // Pack must create the file under the raw name; only what info prints is escaped.
    const std::string name = "\x1b[31mred\xe2\x80\xae.exe";
    ASSERT_EQ(run({"pack", "A.TXT", "-o", name, "--title", "T"}).exit_code, 0);
    const auto info = run({"info", name});
    EXPECT_EQ(info.exit_code, 0) << info.err;
    EXPECT_NE(info.out.find("\\x1B[31mred\\u202E.exe"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find('\x1b'), std::string::npos);
}

// Memory is bounded: a regular file past the size limit is refused from its size, before it is read.
// Too little address space to read the file into: the refusal must come from its size alone. Under
// AddressSanitizer, which reserves far more address space than that, only the refusal is checked.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* little_memory = "";
#else
// The unit is KiB, so this is about 39 MiB, less than the 64 MiB file would need.
constexpr const char* little_memory = "ulimit -v 40000;";
#endif

TEST_F(ImageCommands, AFileOverTheSizeLimitIsRefusedBeforeItIsRead) {
    // The comma expression first creates the empty file, because resizing needs one that exists,
    // then yields its path. The size is one byte over the limit, the smallest that must be
    // refused.
    fs::resize_file((spit(at("HUGE.TXT"), ""), at("HUGE.TXT")), (size_t{64} << 20) + 1);
    const auto result = run({"pack", "HUGE.TXT", "-o", "X.EXE"}, little_memory);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, "HUGE.TXT: is too large (more than 64 MiB)\n");
}

// The binary reads and writes files through the system calls alone: no file streams (nor the locale
// machinery they bring) linked in, whose type names would show in its data even when stripped.
TEST_F(ImageCommands, TheBinaryCarriesNoFileStreams) {
    const std::string binary = test::file_contents(SELFDOC_BINARY);
    // Guards the next check: a binary that could not be read would hold no such name either.
    ASSERT_GT(binary.size(), 100000u);
    // In the mangled names of C++ types a name follows its length, and basic_filebuf has 13
    // characters.
    EXPECT_EQ(binary.find("13basic_filebuf"), std::string::npos);
}

}  // namespace
}  // namespace selfdoc
