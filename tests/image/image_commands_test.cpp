// The pack, unpack and info commands, run through the selfdoc binary: outputs, exit codes and messages.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image_fixtures.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

// Runs the built selfdoc binary through the shell and compares its exit code, standard output and
// standard error with what is expected. The fixture gives each test its own directory; spit puts
// the input files there, run() starts the binary inside it with both outputs sent to files, and
// slurp reads those and any written file back. The tests expect 0 for success, 1 for a usage error
// and 2 for an input file that cannot be used. Since messages are compared in full, a change of
// wording in the commands has to be made here too.
struct CommandRun {
    int exit_code;
    std::string out;
    std::string err;
};

// Binary mode keeps carriage returns and CP437 bytes as they are. A file that cannot be opened
// gives an empty string.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so the file is flushed and closed when the statement ends, before the
// binary is started on it.
void spit(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A scratch directory; the binary runs inside it, so file names in messages stay short.
class ImageCommands : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep tests that run at the same time out of each
        // other's directories.
        dir_ = fs::temp_directory_path() / ("selfdoc-image-" + std::to_string(getpid()) + "-" + test->name());
        fs::create_directories(dir_);
    }
    // GoogleTest calls this after a failed ASSERT as well, so the directory goes away either way.
    void TearDown() override { fs::remove_all(dir_); }

    fs::path at(const std::string& name) const { return dir_ / name; }

    // Each argument is put in single quotes, so blanks and the angle brackets of "<PgDn>" reach
    // the binary unchanged. An argument must not hold a single quote itself, as that would end the
    // quoting.
    CommandRun run(const std::vector<std::string>& args) const {
        // SELFDOC_BINARY has to be a string literal, because it is joined to its neighbours at
        // compile time.
        std::string command = "cd '" + dir_.string() + "' && '" SELFDOC_BINARY "'";
        for (const auto& a : args) command += " '" + a + "'";
        // Every run overwrites these two files, so they are read back before run() returns; a test
        // should not use their names for its own files.
        command += " >'" + at("stdout").string() + "' 2>'" + at("stderr").string() + "'";
        const int status = std::system(command.c_str());
        // system() returns a wait status, not the exit code. A binary ended by a signal gives -1,
        // which matches none of the expected codes.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(at("stdout")), slurp(at("stderr"))};
    }

private:
    fs::path dir_;
};

TEST_F(ImageCommands, PackInfoAndUnpackGiveTheReferenceDocumentBack) {
    const auto text = test::reference_text();
    const std::string text_bytes(text.begin(), text.end());
    spit(at("REF.TXT"), text_bytes);
    const auto packed = run({"pack", "REF.TXT", "-o", "REF.EXE", "--title", "The reference document"});
    ASSERT_EQ(packed.exit_code, 0) << packed.err;
    // The size is 5800 bytes ahead of the text, 6716 bytes of text and 155 line table entries of
    // two bytes: 5800 + 6716 + 310 = 12826. The table has one entry more than the 154 lines.
    EXPECT_EQ(fs::file_size(at("REF.EXE")), 12826u);

    const auto info = run({"info", "REF.EXE"});
    EXPECT_EQ(info.exit_code, 0) << info.err;
    for (const char* line : {"file size: 12826 bytes\n", "title: The reference document\n",
                             "text length: 6716 bytes\n", "lines: 154\n", "line table: 155 entries at 31A4h\n",
                             "text attribute: 1Fh\n", "valid: yes\n"})
        EXPECT_NE(info.out.find(line), std::string::npos) << line << info.out;

    const auto to_stdout = run({"unpack", "REF.EXE"});
    EXPECT_EQ(to_stdout.exit_code, 0);
    // Compared byte for byte, which works because the reference text already ends its lines with
    // CR LF, the form in which unpack gives them.
    EXPECT_EQ(to_stdout.out, text_bytes);
    EXPECT_EQ(run({"unpack", "REF.EXE", "-o", "BACK.TXT"}).exit_code, 0);
    EXPECT_EQ(slurp(at("BACK.TXT")), text_bytes);
}

TEST_F(ImageCommands, OptionsReachTheImage) {
    spit(at("T.TXT"), "caf\xC3\xA9 \xE2\x94\x80\n");
    spit(at("NOTICE.TXT"), "Our notice\n");
    const auto packed = run({"pack", "T.TXT", "-o", "T.EXE", "--set", "direct_video=1", "--set",
                             "pending_marker=7", "--notice", "NOTICE.TXT"});
    ASSERT_EQ(packed.exit_code, 0) << packed.err;
    const auto info = run({"info", "T.EXE"}).out;
    // Without --title, the name of the text file becomes the title.
    EXPECT_NE(info.find("title: T.TXT\n"), std::string::npos) << info;
    EXPECT_NE(info.find("direct_video=01h"), std::string::npos) << info;
    // The marker is kept as a character, so 7 is stored as the digit's code, 37h.
    EXPECT_NE(info.find("pending_marker=37h"), std::string::npos) << info;
    EXPECT_NE(slurp(at("T.EXE")).find("Our notice"), std::string::npos);
    // Both characters exist in CP437, as 82h and C4h, so the image holds one byte for each; --utf8
    // turns them back. The line feed comes out as CR LF.
    EXPECT_EQ(run({"unpack", "T.EXE"}).out, "caf\x82 \xC4\r\n");
    EXPECT_EQ(run({"unpack", "T.EXE", "--utf8"}).out, "caf\xC3\xA9 \xE2\x94\x80\r\n");

    // Read as CP437, the UTF-8 bytes are taken one by one, so a plain unpack gives the same bytes
    // back.
    ASSERT_EQ(run({"pack", "--encoding", "cp437", "T.TXT", "-o", "RAW.EXE"}).exit_code, 0);
    EXPECT_EQ(run({"unpack", "RAW.EXE"}).out, "caf\xC3\xA9 \xE2\x94\x80\r\n");
}

TEST_F(ImageCommands, BadInputFilesExitWithTwoAndOneLineNamingTheFile) {
    spit(at("CR.TXT"), "one\ntwo\rthree\n");
    spit(at("BIG.TXT"), std::string(60000, 'b'));
    spit(at("PLAIN.TXT"), "just text\n");
    auto image = test::pack_text("ab\ncd\n").file;
    // The text is stored as 8 bytes with CR LF and followed by 3 entries of two bytes, so the file
    // is 5800 + 8 + 6 = 5814 long. Cutting 3 leaves 5811, which ends inside the table.
    image.resize(image.size() - 3);
    spit(at("CUT.EXE"), std::string(image.begin(), image.end()));
    auto port = test::pack_text("ab\ncd\n").file;
    // File offset 221h is image address 2E1h, as the file is the address less 100h plus a 40h
    // header. The low byte comes first.
    port[0x221] = 0x34;  // crt_status_port 1234h: no adapter's, its retrace never comes
    port[0x222] = 0x12;
    spit(at("PORT.EXE"), std::string(port.begin(), port.end()));
    struct Case { std::vector<std::string> args; std::string err; };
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
        // All of standard error is compared, so an extra line would fail the test.
        EXPECT_EQ(result.err, c.err);
    }
    // Every pack case above names X.EXE, so none of them may leave an output behind.
    EXPECT_FALSE(fs::exists(at("X.EXE")));
    // For a damaged image, info still prints what it can read on standard output, although it
    // exits with 2.
    const auto info = run({"info", "CUT.EXE"}).out;
    EXPECT_NE(info.find("title: NOTES.TXT\n"), std::string::npos) << info;
    EXPECT_NE(info.find("valid: no: file is truncated"), std::string::npos) << info;
}

TEST_F(ImageCommands, UsageErrorsExitWithOneAndAHint) {
    spit(at("A.TXT"), "a\n");
    struct Case { std::vector<std::string> args; std::string first_line; };
    // A.EXE and B.EXE are never written, so these cases also show that the arguments are checked
    // before a file is opened; otherwise the exit code would be 2.
    const Case cases[] = {
        {{"pack"}, "selfdoc pack: missing TEXT"},
        {{"pack", "A.TXT"}, "selfdoc pack: missing -o OUT"},
        {{"pack", "A.TXT", "B.TXT", "-o", "X"}, "selfdoc pack: more than one TEXT"},
        {{"pack", "A.TXT", "-o"}, "selfdoc pack: -o needs a file name"},
        {{"pack", "A.TXT", "-o", "X", "--encoding", "latin1"}, "selfdoc pack: unknown encoding 'latin1'; use utf8 or cp437"},
        {{"pack", "A.TXT", "-o", "X", "--set", "colour=1"}, "selfdoc pack: --set: unknown field 'colour'; settable: " + settable_field_names()},
        {{"pack", "A.TXT", "-o", "X", "--title"}, "selfdoc pack: --title needs a value"},
        {{"pack", "A.TXT", "-o", "X", "--frobnicate"}, "selfdoc pack: unknown option --frobnicate"},
        {{"unpack"}, "selfdoc unpack: missing IMAGE"},
        {{"unpack", "A.EXE", "--bogus"}, "selfdoc unpack: unknown option --bogus"},
        {{"info", "A.EXE", "B.EXE"}, "selfdoc info: more than one IMAGE"},
        {{"info", "A.EXE", "-o", "X"}, "selfdoc info: unknown option -o"},
    };
    for (const auto& c : cases) {
        const auto result = run(c.args);
        EXPECT_EQ(result.exit_code, 1) << c.first_line;
        EXPECT_EQ(result.err, c.first_line + "\nTry 'selfdoc " + c.args[0] + " --help'.\n");
    }
    EXPECT_FALSE(fs::exists(at("X")));
}

TEST_F(ImageCommands, EachSubcommandHasItsOwnHelp) {
    for (const std::string sub : {"pack", "unpack", "info"}) {
        const auto result = run({sub, "--help"});
        EXPECT_EQ(result.exit_code, 0) << sub;
        // rfind with position 0 can match only at the start, so this asks whether the help begins
        // with the usage line.
        EXPECT_EQ(result.out.rfind("usage: selfdoc " + sub + " ", 0), 0u) << result.out;
    }
}

TEST_F(ImageCommands, DoubleDashEndsTheOptions) {
    spit(at("-dash.txt"), "d\n");
    // Without the double dash, the name would be taken for an option because of its leading dash.
    ASSERT_EQ(run({"pack", "-o", "D.EXE", "--", "-dash.txt"}).exit_code, 0);
    EXPECT_EQ(run({"unpack", "--", "D.EXE"}).out, "d\r\n");
}

}  // namespace
}  // namespace selfdoc
