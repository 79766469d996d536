// The sandbox of the virtual PC: DOS names stay in the working folder, writes stay within their bounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/dos_files.h"
#include "platform/sandbox.h"
#include "platform/test_client.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

using test::PcFixture;
namespace fs = std::filesystem;

struct NameCase {
    const char* dos_name;
    std::optional<std::string> host_name;
};

TEST(SandboxedName, KeepsANameInTheWorkingFolderOrHasNone) {
    const NameCase cases[] = {
        {"OUT.TXT", "OUT.TXT"},
        {"c:OUT.TXT", "OUT.TXT"},
        {"C:", ""},
        {"...", "..."},
        {"..x", "..x"},
        {"NUL.TXT", "NUL.TXT"},
        {"", ""},
        {"/tmp/OUT.TXT", std::nullopt},
        {"\\OUT.TXT", std::nullopt},
        {"C:\\OUT.TXT", std::nullopt},
        {"D:OUT.TXT", std::nullopt},
        {"a:OUT.TXT", std::nullopt},
        {"..", std::nullopt},
        {"C:..", std::nullopt},
        {"..\\x", std::nullopt},
        {"../x", std::nullopt},
        {"SUB\\OUT.TXT", std::nullopt},
        {"SUB/OUT.TXT", std::nullopt},
    };
    for (const NameCase& c : cases) EXPECT_EQ(sandboxed_name(c.dos_name), c.host_name) << '"' << c.dos_name << '"';
}

// A sandboxed PC in a folder of its own, which is the working folder.
class Sandbox : public test::InScratchDirectory {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(InScratchDirectory::SetUp());
        f_->pc.enter_sandbox();
    }
    FarPointer path(const std::string& name) { return f_->put(0x4000, name); }
    // Writes `count` bytes of the segment through the handle; the count the write took.
    std::optional<uint16_t> write(uint16_t handle, uint16_t count) {
        return f_->pc.write_file(handle, {f_->pc.program_segment(), 0}, count);
    }
    // Writes `total` bytes in writes of 60,000; the bytes taken in all.
    uint32_t write_all(uint16_t handle, uint32_t total) {
        uint32_t taken = 0;
        for (uint32_t left = total; left > 0;) {
            const auto count = static_cast<uint16_t>(std::min<uint32_t>(left, 60000));
            taken += write(handle, count).value_or(0);
            left -= count;
        }
        return taken;
    }

    std::unique_ptr<PcFixture> f_ = std::make_unique<PcFixture>();
};

// A name that reaches out of the folder fails as a path DOS cannot find, on create and on open alike,
// and the record says so; the devices are the devices.
TEST_F(Sandbox, NamesOutsideTheFolderFailAsAPathNotFound) {
    const std::string outside = (dir_.parent_path() / "outside.txt").string();
    for (const std::string& name :
         {outside, std::string("..\\x"), std::string("../x"), std::string("D:x"), std::string("SUB/x")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(f_->pc.create_file(path(name)), std::nullopt);
        EXPECT_EQ(f_->pc.dos_error(), DosError::path_not_found);
        EXPECT_EQ(f_->pc.open_file(path(name)), std::nullopt);
        EXPECT_EQ(f_->pc.dos_error(), DosError::path_not_found);
        EXPECT_EQ(f_->pc.written().back().name, name);
        EXPECT_EQ(f_->pc.written().back().error, "open failed: No such file or directory");
    }
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(dir_.parent_path() / "x"));
    for (const char* name : {"c:INSIDE.TXT", "nul.txt", "LPT1.DOC"}) {
        const auto handle = f_->pc.create_file(path(name));
        ASSERT_TRUE(handle) << name;
        EXPECT_EQ(f_->pc.dos_error(), DosError::none);
        EXPECT_TRUE(f_->pc.close_file(*handle));
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"INSIDE.TXT"});
    EXPECT_EQ(f_->client.printed, std::vector<std::string>{""});
}

// Past a bound a write takes what is left and then nothing, as on a full disk, and never cuts the file.
TEST_F(Sandbox, AFileOrPrinterTakesOneMebibyte) {
    const auto file = f_->pc.create_file(path("BIG.TXT"));
    const auto printer = f_->pc.create_file(path("PRN"));
    ASSERT_TRUE(file && printer);
    EXPECT_EQ(write_all(*file, sandbox_file_bytes + 70000), sandbox_file_bytes);
    EXPECT_EQ(write(*file, 10), 0);
    EXPECT_EQ(f_->pc.dos_error(), DosError::none);
    EXPECT_EQ(write_all(*printer, sandbox_file_bytes + 5), sandbox_file_bytes);
    EXPECT_TRUE(f_->pc.close_file(*file));
    EXPECT_TRUE(f_->pc.close_file(*printer));
    EXPECT_EQ(fs::file_size(dir_ / "BIG.TXT"), sandbox_file_bytes);
    ASSERT_EQ(f_->client.printed.size(), 1u);
    EXPECT_EQ(f_->client.printed[0].size(), sandbox_file_bytes);
    ASSERT_EQ(f_->pc.written().size(), 2u);
    for (const WrittenFile& written : f_->pc.written()) {
        EXPECT_EQ(written.bytes, sandbox_file_bytes);
        EXPECT_EQ(written.error, sandbox_short_write(false));
    }
}

// The run's bound holds across files and printers; NUL takes everything and counts for nothing.
TEST_F(Sandbox, ARunWritesSixteenMebibytesInAll) {
    const auto null = f_->pc.create_file(path("NUL"));
    ASSERT_TRUE(null);
    EXPECT_EQ(write_all(*null, sandbox_run_bytes), sandbox_run_bytes);
    uint32_t taken = 0;
    for (int i = 0; i < 17; ++i) {
        const auto handle = f_->pc.create_file(path(i % 2 ? "PRN" : "F" + std::to_string(i)));
        ASSERT_TRUE(handle) << i;
        taken += write_all(*handle, sandbox_file_bytes);
        EXPECT_TRUE(f_->pc.close_file(*handle));
    }
    EXPECT_EQ(taken, sandbox_run_bytes);
    EXPECT_EQ(f_->pc.written().back().bytes, 0u);
    EXPECT_EQ(f_->pc.written().back().error, sandbox_short_write(true));
    uintmax_t on_disk = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) on_disk += entry.file_size();
    EXPECT_EQ(on_disk, sandbox_run_bytes / 2);  // 8 files of 1 MiB, the ninth empty; 8 printers
}

// The same PC outside the sandbox: host paths as typed, and no bound on what a write takes.
TEST(NoSandbox, HostPathsAsTypedAndWritesUnbounded) {
    test::ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    auto f = std::make_unique<PcFixture>();
    const auto handle = f->pc.create_file(f->put(0x4000, (folder.path() / "BIG.TXT").string()));
    ASSERT_TRUE(handle);
    uint32_t taken = 0;
    for (int i = 0; i < 20; ++i) taken += f->pc.write_file(*handle, {f->pc.program_segment(), 0}, 60000).value_or(0);
    EXPECT_TRUE(f->pc.close_file(*handle));
    EXPECT_EQ(taken, 20u * 60000);
    EXPECT_EQ(f->pc.written()[0].error, "");
}

}  // namespace
}  // namespace selfdoc
