// The engine as a sandbox: crafted images reach no file outside the working folder, start only the
// interpreter COMSPEC names, and write and record within their bounds, in bounded memory.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "emulated/emulated_play.h"
#include "emulated/test_programs.h"
#include "host/host_file.h"
#include "image/pack.h"
#include "platform/sandbox.h"
#include "support/json_reader.h"
#include "support/scratch_dir.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using test::image_with_program;
using test::result_word;

constexpr uint16_t carry_set = 0xFFFF;
constexpr long peak_bound_kib = 64 * 1024;

// The names a folder holds.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

// Each test plays in `work_`, the only folder of `outer_`: whatever lands beside it got out.
class EngineSandbox : public test::ScratchDir {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScratchDir::SetUp());
        ASSERT_TRUE(fs::create_directory(work_));
        home_ = fs::current_path();
        fs::current_path(work_);
    }
    void TearDown() override {
        if (!home_.empty()) fs::current_path(home_);
    }
    void empty_work_folder() {
        for (const auto& entry : fs::directory_iterator(work_)) fs::remove_all(entry.path());
    }
    void expect_nothing_got_out() { EXPECT_EQ(names_in(dir_), std::vector<std::string>{"work"}); }

    const fs::path work_ = dir_ / "work";
    fs::path home_;
};

PlayResult play_in_sandbox(const std::string& program, const PlayOptions& options) {
    EmulatedPlay play = play_image_code(*image_with_program(program), options);
    EXPECT_EQ(play.failure, "");
    EXPECT_TRUE(play.result.ok) << play.result.error;
    return std::move(play.result);
}

struct NameCase {
    std::string typed;
    uint16_t create_ax;  // the handle, or the DOS error
    uint16_t open_ax;    // 0: no open was needed
    std::vector<std::string> files;
};

// The create and the open of T, by any name: inside the folder a file, out of it a path not found.
TEST_F(EngineSandbox, FileNamesStayInTheWorkingFolder) {
    const uint16_t path_not_found = static_cast<uint16_t>(DosError::path_not_found);
    const NameCase cases[] = {
        {"OUT.TXT", 5, 0, {"OUT.TXT"}},
        {"c:OUT.TXT", 5, 0, {"OUT.TXT"}},
        {(dir_ / "x").string(), path_not_found, path_not_found, {}},
        {"..\\x", path_not_found, path_not_found, {}},
        {"../x", path_not_found, path_not_found, {}},
        {"C:\\x", path_not_found, path_not_found, {}},
        {"D:x", path_not_found, path_not_found, {}},
        {"SUB\\x", path_not_found, path_not_found, {}},
        {"NUL.TXT", 5, 0, {}},
        {"lpt1.doc", 5, 0, {"printed"}},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.typed);
        PlayOptions options;
        options.keys = c.typed + " <Enter>";
        options.printer_command = "cat > printed";
        const PlayResult r = play_in_sandbox("create_typed", options);
        EXPECT_EQ(r.end, "exit");
        EXPECT_EQ(result_word(*r.image, 0), c.create_ax);
        EXPECT_EQ(result_word(*r.image, 1), c.open_ax ? carry_set : 0);
        EXPECT_EQ(result_word(*r.image, 2), c.open_ax);
        EXPECT_EQ(result_word(*r.image, 3), c.open_ax ? carry_set : 0);
        EXPECT_EQ(names_in(work_), c.files);
        for (const std::string& file : c.files) EXPECT_EQ(test::file_contents(work_ / file), "hello");
        expect_nothing_got_out();
        empty_work_folder();
    }
}

struct StartCase {
    const char* name;
    std::vector<std::string> environment;
    bool starts;
};

// EXEC loads the interpreter COMSPEC names and nothing else; without it the start fails as DOS fails
// a program it cannot find.
TEST_F(EngineSandbox, AProgramStartLoadsOnlyTheInterpreterComspecNames) {
    const StartCase cases[] = {
        {"no COMSPEC", {}, false},
        {"COMSPEC naming another program", {"COMSPEC=/bin/cat"}, false},
        {"COMSPEC naming the program", {"A=1", "COMSPEC=/bin/sh"}, true},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayOptions options;
        options.environment = c.environment;
        const PlayResult r = play_in_sandbox("run_command", options);
        EXPECT_EQ(r.end, "exit");
        EXPECT_EQ(result_word(*r.image, 1), c.starts ? 0 : carry_set);
        if (!c.starts) {
            EXPECT_EQ(result_word(*r.image, 0), static_cast<uint16_t>(DosError::file_not_found));
        }
        EXPECT_EQ(r.commands.size(), c.starts ? 1u : 0u);
        EXPECT_EQ(r.screen[0].substr(0, 3) == "run", c.starts);
    }
}

// selfdoc-dosplay's run of an image: its exit status, what it printed, and the peak resident memory.
struct MeasuredRun {
    int status = -1;
    std::string out;
    std::string err;
    long peak_kib = 0;
};

// Our environment for a measured child. A sanitizer build keeps the blocks the program frees in a
// quarantine, which is not the program's memory; the child keeps none.
std::vector<std::string> measured_environment() {
    std::vector<std::string> environment;
    bool asan_options = false;
    for (char** entry = environ; *entry; ++entry) {
        environment.emplace_back(*entry);
        if (environment.back().starts_with("ASAN_OPTIONS=")) {
            environment.back() += ":quarantine_size_mb=0";
            asan_options = true;
        }
    }
    if (!asan_options) environment.emplace_back("ASAN_OPTIONS=quarantine_size_mb=0");
    return environment;
}

std::vector<char*> pointers_to(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Runs selfdoc-dosplay with `arguments` in `folder`, its output in files of `outputs`.
MeasuredRun run_dosplay_in(const fs::path& folder, const fs::path& outputs, const std::vector<std::string>& arguments) {
    const std::string out = (outputs / "stdout").string(), err = (outputs / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<std::string> words{SELFDOC_DOSPLAY_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = measured_environment();
    const std::vector<char*> argv = pointers_to(words), envp = pointers_to(environment);
    MeasuredRun run;
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (!started || wait4(pid, &status, 0, &usage) != pid) return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = test::file_contents(out);
    run.err = test::file_contents(err);
    run.peak_kib = usage.ru_maxrss;
    return run;
}

struct HostileCase {
    const char* name;
    const char* program;
    std::vector<std::string> arguments;
    int status;
    const char* reason;                                    // on standard error, or in the JSON
    std::vector<std::pair<std::string, uintmax_t>> files;  // what the working folder holds, and the sizes
};

// Every crafted image ends with exit 0 or 2 and its reason, leaves no file outside the working folder,
// writes within the bounds and stays under 64 MiB of resident memory.
TEST(HostileImages, EndWithAReasonAndLeaveNothingOutsideInBoundedMemory) {
    test::ScratchFolder outer, outputs;
    ASSERT_FALSE(outer.path().empty() || outputs.path().empty());
    const fs::path work = outer.path() / "work";
    const std::string outside = (outer.path() / "ESCAPED.TXT").string();
    const std::vector<std::string> comspec{"--env", "COMSPEC=/bin/sh", "--command-timeout", "0.5"};
    const auto with = [](std::vector<std::string> a, std::vector<std::string> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::vector<std::pair<std::string, uintmax_t>> flood_files;
    for (char letter = 'A'; letter <= 'T'; ++letter)
        flood_files.emplace_back(std::string("F") + letter, letter <= 'P' ? sandbox_file_bytes : 0);
    const HostileCase cases[] = {
        {"a program start without COMSPEC", "hostile_tail", {"--keys", ""}, 0, "\"commands\":[]", {}},
        {"COMSPEC naming /bin/sh, a tail past its carriage return",
         "hostile_tail",
         with(comspec, {"--keys", ""}),
         0,
         "\"commands\":[\"/C echo ran > RAN.TXT; sleep 600\"]",
         {{"RAN.TXT", 4}}},
        {"COMSPEC naming /bin/sh, a tail past 126 bytes",
         "long_tail",
         with(comspec, {"--keys", ""}),
         0,
         "\"commands\":[\"/C echo ran > RAN.TXT; echo aaaa",
         {{"RAN.TXT", 4}}},
        {"a create of an absolute path",
         "create_typed",
         {"--keys", outside + " <Enter>"},
         0,
         "\"error\":\"open failed: No such file or directory\"",
         {}},
        {"a create of ..\\x",
         "create_typed",
         {"--keys", "..\\ESCAPED.TXT <Enter>"},
         0,
         "\"error\":\"open failed: No such file or directory\"",
         {}},
        {"a create of ../x",
         "create_typed",
         {"--keys", "../ESCAPED.TXT <Enter>"},
         0,
         "\"error\":\"open failed: No such file or directory\"",
         {}},
        {"a printer flood",
         "printer_flood",
         {"--printer", "cat > PRINTED", "--keys", ""},
         2,
         "the code ran 50000000 instructions without waiting",
         {{"PRINTED", sandbox_file_bytes}}},
        {"a file-write flood",
         "file_flood",
         {"--keys", ""},
         2,
         "the code ran 50000000 instructions without waiting",
         flood_files},
        {"an open-failure flood with clock reads",
         "open_failure_flood",
         {"--keys", "a", "--max-ticks", "4294967295"},
         0,
         "\"written_not_listed\":523288",
         {}},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fs::create_directory(work));
        const fs::path image = outputs.path() / "HOSTILE.EXE";
        ASSERT_EQ(write_file_bytes(image.string(), image_file_bytes(*image_with_program(c.program))), "");
        const MeasuredRun run = run_dosplay_in(work, outputs.path(), with({image.string(), "--json"}, c.arguments));
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE((c.status == 2 ? run.err : run.out).find(c.reason), std::string::npos) << run.err << run.out.size();
        EXPECT_LT(run.peak_kib, peak_bound_kib);
        EXPECT_EQ(names_in(outer.path()), std::vector<std::string>{"work"});
        std::vector<std::pair<std::string, uintmax_t>> files;
        for (const std::string& name : names_in(work)) files.emplace_back(name, fs::file_size(work / name));
        EXPECT_EQ(files, c.files);
        fs::remove_all(work);
    }
}

}  // namespace
}  // namespace selfdoc
