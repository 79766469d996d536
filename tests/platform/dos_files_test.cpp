// DOS files of the virtual PC: device names, host files, the printer, handles and the program start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "platform/dos_files.h"
#include "platform/test_client.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

using test::PcFixture;
namespace fs = std::filesystem;

struct TargetCase {
    const char* name;
    DosTarget target;
};

// The cases fix the matching rule: letter case does not count, one trailing colon is dropped, and
// what follows the first dot is ignored, so "lpt2.doc:" is still a printer. The rest must match in
// full: "LPT1::" keeps a colon, "LPT1X.TXT" has a letter too many, and "dir/LPT1" has a folder in
// front, so all three are host files.
TEST(DeviceNames, MapToPrinterNullOrHostPath) {
    // clang-format off
    const TargetCase cases[] = {
        {"LPT1", DosTarget::printer},      {"lpt2:", DosTarget::printer},       {"Prn", DosTarget::printer},
        {"PRN:", DosTarget::printer},      {"nul", DosTarget::null_device},     {"NUL:", DosTarget::null_device},
        {"LPT1.TXT", DosTarget::printer},  {"lpt2.doc:", DosTarget::printer},   {"PRN.", DosTarget::printer},
        {"Nul.Txt", DosTarget::null_device}, {"NUL.A.B", DosTarget::null_device},
        {"LPT3", DosTarget::host_file},    {"LPT3.TXT", DosTarget::host_file},  {"LPT1::", DosTarget::host_file},
        {"NULL.TXT", DosTarget::host_file}, {".NUL", DosTarget::host_file},     {"LPT1X.TXT", DosTarget::host_file},
        {"out.txt", DosTarget::host_file}, {"", DosTarget::host_file},          {"dir/LPT1", DosTarget::host_file},
    };
    // clang-format on
    for (const TargetCase& c : cases) EXPECT_EQ(dos_target(c.name), c.target) << '"' << c.name << '"';
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the next line of a test looks at it. Binary mode keeps them exactly as given.
void put_file(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

class DosFiles : public test::ScratchDir {
protected:

    // Writes `text` through the handle, from the segment.
    void write(uint16_t handle, std::string_view text) {
        // The machine reads the bytes from its own memory through a far pointer, so the text has
        // to be placed there first. The count is 16 bits wide, which bounds a single write at
        // 65535 bytes.
        const FarPointer buffer = f_->put(0x5000, text);
        f_->pc.write_file(handle, buffer, static_cast<uint16_t>(text.size()));
    }
    // Each call puts its name at the same offset, so a returned pointer stands for that name only
    // until the next call. The write buffer lies apart at 0x5000, so writing text of the sizes
    // used here leaves the name alone.
    FarPointer path(const std::string& name) { return f_->put(0x4000, name); }

    // GoogleTest builds a new fixture object for each TEST_F, so every test starts with a fresh
    // machine, with no handles in use and no records from another test.
    std::unique_ptr<PcFixture> f_ = std::make_unique<PcFixture>();
};

TEST_F(DosFiles, CreateEmptiesAnExistingFileAndRecordsTheBytes) {
    const std::string name = (dir_ / "out.txt").string();
    put_file(name, "old contents that are longer");
    const auto handle = f_->pc.create_file(path(name));
    ASSERT_TRUE(handle);
    write(*handle, "new");
    // The explicit length of 3 keeps the leading zero byte, at which a plain C string would end.
    // With "new" that makes 6 bytes, and the carriage return and line feed must arrive
    // untranslated.
    write(*handle, std::string("\0\r\n", 3));
    f_->pc.close_file(*handle);
    EXPECT_EQ(contents(name), std::string("new\0\r\n", 6));
    // Both writes went through one handle, so they add up in the one record made by the create.
    ASSERT_EQ(f_->pc.written().size(), 1u);
    EXPECT_EQ(f_->pc.written()[0].name, name);
    EXPECT_EQ(f_->pc.written()[0].bytes, 6u);
}

TEST_F(DosFiles, OpenKeepsTheFileAndOverwritesItsStart) {
    const std::string name = (dir_ / "keep.txt").string();
    put_file(name, "abcdef");
    const auto handle = f_->pc.open_file(path(name));
    ASSERT_TRUE(handle);
    write(*handle, "XY");
    f_->pc.close_file(*handle);
    // Opening neither empties the file nor moves to its end: writing starts at byte 0, so "XY"
    // replaces "ab" and the other four bytes stay.
    EXPECT_EQ(contents(name), "XYcdef");
}

// A client that keeps host files in memory, as the web page does.
struct MemoryFilesClient final : PcClient {
    // What happened to one file, kept by the client and not by the File object, so that a test can
    // still read it after the machine has let go of the handle.
    struct Opened {
        std::string path;
        bool create;
        std::string bytes;
        bool closed = false;
    };
    struct File final : HostFile {
        explicit File(Opened& opened) : opened(opened) {}
        HostWrite write(std::span<const uint8_t> bytes) override {
            // The path "full" plays a disk that takes one byte of any write and gives the reason
            // along with the count. The bytes are not stored.
            if (opened.path == "full") return {uint16_t{1}, "short write: disk full"};
            opened.bytes.append(bytes.begin(), bytes.end());
            return {static_cast<uint16_t>(bytes.size()), {}};
        }
        std::string close() override {
            // The close is noted even when it reports a failure. An empty string means success,
            // any other text is the error.
            opened.closed = true;
            return opened.path == "full" ? "close failed: no" : "";
        }
        Opened& opened;
    };
    // Each File holds a reference to its element here. A deque leaves existing elements in place
    // when one is added at the end, whereas a vector could move them and leave those references
    // dangling.
    std::deque<Opened> opened;

    void flush(VirtualPc&, Flush) override {}
    void await_key(VirtualPc& pc) override { pc.drain(); }
    void time_passes(VirtualPc&, Poll) override {}
    void run_interpreter(VirtualPc&, const std::string&, const std::string&) override {}
    bool printer_output(VirtualPc&, std::span<const uint8_t>) override { return true; }
    OpenedHostFile open_host_file(const std::string& path, bool create) override {
        // A refusal is a null file with an errno value, and nothing is added to the list. That is
        // why three files are listed below after four attempts.
        if (path == "refused") return {nullptr, EACCES};
        return {std::make_unique<File>(opened.emplace_back(Opened{path, create, {}})), 0};
    }
};

TEST(HostFiles, GoThroughTheClientWithTheirResults) {
    DocumentImage image;
    MemoryFilesClient client;
    VirtualPc pc(image, client, {});
    auto put = [&](uint16_t address, std::string_view text) {
        // The loop runs one step past the text to write the zero byte that ends a DOS name. For
        // "full" it writes four characters and then the zero at address + 4.
        for (size_t i = 0; i <= text.size(); ++i)
            image.set_byte(static_cast<uint16_t>(address + i), i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
        return FarPointer{pc.program_segment(), address};
    };
    const auto created = pc.create_file(put(0x4000, "DOC.TXT"));
    const auto opened = pc.open_file(put(0x4000, "dir\\OLD.TXT"));
    const auto full = pc.create_file(put(0x4000, "full"));
    EXPECT_EQ(pc.create_file(put(0x4000, "refused")), std::nullopt);
    ASSERT_TRUE(created && opened && full);
    EXPECT_EQ(pc.write_file(*created, put(0x5000, "text"), 4), uint16_t{4});
    EXPECT_TRUE(pc.close_file(*created));
    // A short write is still a success to the caller, who learns of it from the count, 1 of 4. The
    // reason goes into the record.
    EXPECT_EQ(pc.write_file(*full, put(0x5000, "text"), 4), uint16_t{1});
    // The error text from the client's close turns into a failed close_file. The record checked
    // below still carries the earlier write error, so the first error is the one kept.
    EXPECT_FALSE(pc.close_file(*full));
    ASSERT_EQ(client.opened.size(), 3u);
    EXPECT_EQ(client.opened[0].path, "DOC.TXT");
    EXPECT_TRUE(client.opened[0].create);
    EXPECT_EQ(client.opened[0].bytes, "text");
    EXPECT_TRUE(client.opened[0].closed);
    // The DOS path reaches the client as the program gave it, backslash included.
    EXPECT_EQ(client.opened[1].path, "dir\\OLD.TXT");
    EXPECT_FALSE(client.opened[1].create);
    EXPECT_FALSE(client.opened[1].closed);
    pc.exit_program(0);  // DOS closes what the program left open
    EXPECT_TRUE(client.opened[1].closed);
    // One record for each attempt, in the order the attempts were made, whether or not it gave a
    // handle: the refused create comes last, at index 3.
    ASSERT_EQ(pc.written().size(), 4u);
    EXPECT_EQ(pc.written()[0].bytes, 4u);
    EXPECT_EQ(pc.written()[0].error, "");
    EXPECT_EQ(pc.written()[2].bytes, 1u);
    EXPECT_EQ(pc.written()[2].error, "short write: disk full");
    EXPECT_EQ(pc.written()[3].error, std::string("create failed: ") + std::strerror(EACCES));
}

TEST_F(DosFiles, MissingFilesAndDirectoriesFailAndAreRecordedWithTheirError) {
    EXPECT_EQ(f_->pc.open_file(path((dir_ / "none.txt").string())), std::nullopt);
    EXPECT_EQ(f_->pc.create_file(path((dir_ / "no/dir.txt").string())), std::nullopt);
    EXPECT_EQ(f_->pc.create_file(path("")), std::nullopt);
    EXPECT_EQ(f_->pc.create_file(path(dir_.string())), std::nullopt);  // a directory
    // An open that fails must not leave a new, empty file behind.
    EXPECT_FALSE(fs::exists(dir_ / "none.txt"));
    const std::string errors[] = {"open failed: No such file or directory", "create failed: No such file or directory",
                                  "create failed: No such file or directory", "create failed: Is a directory"};
    ASSERT_EQ(f_->pc.written().size(), std::size(errors));
    for (size_t i = 0; i < std::size(errors); ++i) {
        EXPECT_EQ(f_->pc.written()[i].bytes, 0u) << i;
        EXPECT_EQ(f_->pc.written()[i].error, errors[i]) << i;
    }
}

// The viewer's fallback, an open of the name whose create failed, is the same attempt: one record.
TEST_F(DosFiles, AnOpenAfterAFailedCreateOfTheSameNameKeepsOneRecord) {
    const std::string missing = (dir_ / "no/dir.txt").string();
    EXPECT_EQ(f_->pc.create_file(path(missing)), std::nullopt);
    EXPECT_EQ(f_->pc.open_file(path(missing)), std::nullopt);
    const std::string existing = (dir_ / "old.txt").string();
    put_file(existing, "old");
    const auto handle = f_->pc.open_file(path(existing));
    ASSERT_TRUE(handle);
    // Three calls, two records. The open of the missing name takes over the record of the failed
    // create, so its error now begins with "open failed". The open of another name gets a record
    // of its own.
    ASSERT_EQ(f_->pc.written().size(), 2u);
    EXPECT_EQ(f_->pc.written()[0].name, missing);
    EXPECT_EQ(f_->pc.written()[0].error, "open failed: No such file or directory");
    EXPECT_EQ(f_->pc.written()[1].name, existing);
    EXPECT_EQ(f_->pc.written()[1].error, "");
}

// DOS results: the count written, a short count on a full disk, a cut at a write of 0 bytes.
TEST_F(DosFiles, WritesReportTheBytesTakenAndAZeroWriteCutsTheFile) {
    const std::string name = (dir_ / "cut.txt").string();
    put_file(name, "0123456789");
    const auto handle = f_->pc.open_file(path(name));
    ASSERT_TRUE(handle);
    EXPECT_EQ(f_->pc.write_file(*handle, f_->put(0x5000, "ab"), 2), 2);
    // The file is read while the handle is still open, so the write has to reach the host at once
    // and not wait for the close.
    EXPECT_EQ(contents(name), "ab23456789");
    // The first write left the position at 2, and the write of no bytes cuts the file there, from
    // 10 bytes down to 2.
    EXPECT_EQ(f_->pc.write_file(*handle, f_->put(0x5000, ""), 0), 0);
    EXPECT_EQ(contents(name), "ab");
    EXPECT_TRUE(f_->pc.close_file(*handle));
    EXPECT_EQ(f_->pc.written()[0].error, "");

    // On Linux /dev/full opens normally but refuses every write with ENOSPC. The write therefore
    // reports 0 bytes taken instead of failing outright, the close succeeds, and only the record
    // tells of the full disk.
    const auto full = f_->pc.create_file(path("/dev/full"));
    ASSERT_TRUE(full);
    EXPECT_EQ(f_->pc.write_file(*full, f_->put(0x5000, "text"), 4), 0);
    EXPECT_TRUE(f_->pc.close_file(*full));
    EXPECT_EQ(f_->pc.written()[1].bytes, 0u);
    EXPECT_EQ(f_->pc.written()[1].error, "short write: No space left on device");
}

TEST_F(DosFiles, AFailedPrinterFailsTheClose) {
    f_->client.printer_works = false;
    const auto printer = f_->pc.create_file(path("LPT2"));
    ASSERT_TRUE(printer);
    write(*printer, "page");
    // Printer text goes to the client at the close, so this is the first point at which a failure
    // can show. The record still counts the 4 bytes, because the write itself took them.
    EXPECT_FALSE(f_->pc.close_file(*printer));
    EXPECT_EQ(f_->client.printed, std::vector<std::string>{"page"});
    EXPECT_EQ(f_->pc.written()[0].bytes, 4u);
    EXPECT_EQ(f_->pc.written()[0].error, "printer failed");
}

TEST_F(DosFiles, PrinterCollectsUntilTheCloseAndNulDiscards) {
    const auto printer = f_->pc.create_file(path("lpt1:"));
    const auto null = f_->pc.create_file(path("NUL"));
    ASSERT_TRUE(printer && null);
    write(*printer, "hello");
    write(*null, "gone");
    write(*printer, " there");
    // Nothing is printed while the handle is open. The close then sends everything as one job,
    // "hello" and " there" together, 5 + 6 = 11 bytes.
    EXPECT_TRUE(f_->client.printed.empty());
    f_->pc.close_file(*printer);
    f_->pc.close_file(*null);
    EXPECT_EQ(f_->client.printed, std::vector<std::string>{"hello there"});
    ASSERT_EQ(f_->pc.written().size(), 2u);
    EXPECT_EQ(f_->pc.written()[0].name, "lpt1:");
    EXPECT_EQ(f_->pc.written()[0].bytes, 11u);
    EXPECT_EQ(f_->pc.written()[1].name, "NUL");
    // Discarded bytes count as written: the program cannot tell the null device from a file that
    // took them.
    EXPECT_EQ(f_->pc.written()[1].bytes, 4u);
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(DosFiles, ExitClosesAnOpenPrinter) {
    const auto printer = f_->pc.create_file(path("PRN"));
    ASSERT_TRUE(printer);
    write(*printer, "page");
    // No close_file comes before this: leaving the program has to close the printer, or the
    // collected page would be lost. The last flush the client sees is the one for the exit.
    f_->pc.exit_program(0);
    EXPECT_TRUE(f_->pc.exited());
    EXPECT_EQ(f_->client.printed, std::vector<std::string>{"page"});
    EXPECT_EQ(f_->client.flushes.back(), Flush::program_exit);
}

TEST_F(DosFiles, HandlesRunOutAtFifteenAndComeBackOnClose) {
    std::vector<uint16_t> handles;
    // A DOS program has 20 handles by default, of which the five standard ones are in use from the
    // start, so 15 remain. Devices use them up like files do.
    for (int i = 0; i < 15; ++i) {
        const auto h = f_->pc.create_file(path("NUL"));
        ASSERT_TRUE(h) << i;
        handles.push_back(*h);
    }
    EXPECT_EQ(f_->pc.create_file(path("NUL")), std::nullopt);
    EXPECT_EQ(f_->pc.create_file(path((dir_ / "x").string())), std::nullopt);
    f_->pc.close_file(handles[3]);
    // Only one handle is free at this point, so the create must be given that very number again.
    EXPECT_EQ(f_->pc.create_file(path("NUL")), handles[3]);
    // Unknown and closed handles fail and change no record.
    EXPECT_EQ(f_->pc.write_file(1, {f_->pc.program_segment(), 0}, 10), std::nullopt);
    EXPECT_FALSE(f_->pc.close_file(999));
    ASSERT_EQ(f_->pc.written().size(), 18u);  // 16 opened, 2 refused for want of a handle
    // Indexes 0 to 14 are the handles of the loop, 15 and 16 the two refusals, and 17 the create
    // that reused the freed handle.
    EXPECT_EQ(f_->pc.written()[15].error, "create failed: Too many open files");
    EXPECT_EQ(f_->pc.written()[16].error, "create failed: Too many open files");
}

// The tail as the viewer lays it out: a count byte, the text, a carriage return; the parameter block
// points at it. A hostile count may say otherwise.
FarPointer put_exec_block(PcFixture& f, std::string_view tail, std::optional<uint8_t> count = std::nullopt) {
    const uint16_t seg = f.pc.program_segment();
    // Without an explicit count the byte holds the true length. A test passes another value to
    // make the count disagree with the text, in either direction.
    f.image.set_byte(0x3200, count.value_or(static_cast<uint8_t>(tail.size())));
    f.put(0x3201, tail);
    f.image.set_byte(static_cast<uint16_t>(0x3201 + tail.size()), '\r');
    f.image.set_word(0x3100, 0);       // environment: a copy of ours
    f.image.set_word(0x3102, 0x3200);  // tail offset
    f.image.set_word(0x3104, seg);     // tail segment
    return {seg, 0x3100};
}

std::unique_ptr<PcFixture> with_comspec(const std::string& program) {
    return std::make_unique<PcFixture>(VirtualPcSetup{3, {"COMSPEC=" + program}});
}

// The interpreter gets what DOS hands on: the tail up to its carriage return, and 126 bytes at most,
// whatever its count byte says.
TEST(ExecProgram, HandsTheTextAfterTheSwitchToTheInterpreterAsOneArgument) {
    // Long enough to pass the limit: "/C " takes 3 of the 126 bytes, so 123 of the 140 letters are
    // left.
    const std::string long_text(140, 'x');
    // The command is the tail as recorded, and the argument is the same text without a leading "/C
    // ". Whichever end comes first wins: with a count of 255 the carriage return ends the tail, or
    // else the limit of 126, while a count of 10 stops right after "/C echo in", before any
    // carriage return.
    struct Case {
        std::string tail;
        std::optional<uint8_t> count;
        std::string command;
        std::string argument;
    } cases[] = {
        {"/C echo \"a b\" > 'out file'", {}, "/C echo \"a b\" > 'out file'", "echo \"a b\" > 'out file'"},
        {"/C ", {}, "/C ", ""},
        {"dir", {}, "dir", "dir"},
        {"/C echo in\r; touch ../out", 255, "/C echo in", "echo in"},
        {"/C " + long_text, 255, "/C " + long_text.substr(0, 123), long_text.substr(0, 123)},
        {"/C echo in; touch ../out", 10, "/C echo in", "echo in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        // A new machine for each case, so that the lists of commands, interpreters and flushes
        // hold this one start and nothing else.
        auto f = with_comspec("/bin/sh");
        const FarPointer block = put_exec_block(*f, c.tail, c.count);
        f->pc.exec_program(f->put(0x3000, "/bin/sh"), block);
        EXPECT_EQ(f->pc.dos_error(), DosError::none);
        EXPECT_EQ(f->pc.commands(), std::vector<std::string>{c.command});
        ASSERT_EQ(f->client.interpreters.size(), 1u);
        EXPECT_EQ(f->client.interpreters[0].first, "/bin/sh");
        EXPECT_EQ(f->client.interpreters[0].second, c.argument);
        // The client is asked to flush exactly once, for the start of the program.
        EXPECT_EQ(f->client.flushes, std::vector<Flush>{Flush::program_start});
    }
}

// Only the interpreter that the environment's COMSPEC names is loaded, and only a program file: any
// other start fails as a program DOS cannot find, records no command and runs nothing.
TEST(ExecProgram, StartsOnlyTheInterpreterComspecNames) {
    // Matching COMSPEC is not enough by itself. An empty COMSPEC equals the empty program name and
    // still fails, /etc/passwd exists but has no execute permission, and /tmp has that permission
    // but is a folder. The variable's name must match whole and in capitals.
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        const char* program;
        bool starts;
    } cases[] = {
        {"COMSPEC", {"COMSPEC=/bin/sh"}, "/bin/sh", true},
        {"COMSPEC behind another", {"A=1", "COMSPEC=/bin/sh"}, "/bin/sh", true},
        {"no environment", {}, "/bin/sh", false},
        {"another program", {"COMSPEC=/bin/sh"}, "/bin/cat", false},
        {"a name that ends in COMSPEC", {"XCOMSPEC=/bin/sh"}, "/bin/sh", false},
        {"COMSPEC in small letters", {"comspec=/bin/sh"}, "/bin/sh", false},
        {"a COMSPEC of no program", {"COMSPEC="}, "", false},
        {"a missing program", {"COMSPEC=/nonexistent/sh"}, "/nonexistent/sh", false},
        {"a file that does not run", {"COMSPEC=/etc/passwd"}, "/etc/passwd", false},
        {"a folder", {"COMSPEC=/tmp"}, "/tmp", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = std::make_unique<PcFixture>(VirtualPcSetup{3, c.environment});
        const FarPointer block = put_exec_block(*f, "/C ver");
        f->pc.exec_program(f->put(0x3000, c.program), block);
        EXPECT_EQ(f->pc.dos_error(), c.starts ? DosError::none : DosError::file_not_found);
        EXPECT_EQ(f->pc.commands().size(), c.starts ? 1u : 0u);
        EXPECT_EQ(f->client.interpreters.size(), c.starts ? 1u : 0u);
        // A refused start causes no flush either, so the client sees nothing of it.
        EXPECT_EQ(f->client.flushes.size(), c.starts ? 1u : 0u);
    }
}

TEST(ResizeMemory, RecordsTheParagraphs) {
    auto f = std::make_unique<PcFixture>();
    // The size is in DOS paragraphs of 16 bytes and is recorded as passed, not turned into bytes:
    // 814 stands for 13024 bytes.
    f->pc.resize_memory(814);
    EXPECT_EQ(f->pc.memory_resizes(), std::vector<uint16_t>{814});
}

// Code that repeats a call for ever keeps the first records of each kind and counts the rest; a
// failed create and the open of its name after it are still one attempt.
TEST_F(DosFiles, RecordsKeepTheFirstThousandAndCountTheRest) {
    auto f = with_comspec("/bin/sh");
    // The name, the block and the interpreter's path lie at separate offsets, so they can be set
    // up once and used in every round of the loop.
    const FarPointer missing = f->put(0x4000, (dir_ / "no/such.txt").string());
    const FarPointer block = put_exec_block(*f, "/C ver");
    const FarPointer interpreter = f->put(0x3000, "/bin/sh");
    // Each round adds one record of each kind, because the failed create and the open after it
    // share one. If they did not, the file records would fill up in half the rounds and far more
    // than 5 would go unlisted.
    for (size_t i = 0; i < kept_records + 5; ++i) {
        EXPECT_EQ(f->pc.create_file(missing), std::nullopt);
        EXPECT_EQ(f->pc.open_file(missing), std::nullopt);
        f->pc.exec_program(interpreter, block);
        f->pc.resize_memory(static_cast<uint16_t>(i));
    }
    EXPECT_EQ(f->pc.written().size(), kept_records);
    EXPECT_EQ(f->pc.written_not_listed(), 5u);
    // The last record kept shows the open's error, so the sharing still works at the edge of the
    // list.
    EXPECT_EQ(f->pc.written().back().error, "open failed: No such file or directory");
    EXPECT_EQ(f->pc.commands().size(), kept_records);
    EXPECT_EQ(f->pc.commands_not_listed(), 5u);
    EXPECT_EQ(f->pc.memory_resizes().size(), kept_records);
    EXPECT_EQ(f->client.interpreters.size(), kept_records + 5);    // every start ran: only the record is bounded
    const auto handle = f->pc.create_file(f->put(0x4000, "NUL"));  // a handle past the records still writes
    ASSERT_TRUE(handle);
    EXPECT_EQ(f->pc.write_file(*handle, f->put(0x5000, "text"), 4), 4);
    EXPECT_TRUE(f->pc.close_file(*handle));
    // The create of NUL succeeded but found the list full, so it raises the count from 5 to 6. Its
    // write and close must work without a listed record to update.
    EXPECT_EQ(f->pc.written_not_listed(), 6u);
}

}  // namespace
}  // namespace selfdoc
