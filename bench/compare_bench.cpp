// selfdoc beside less in an 80x25 pseudo-terminal on the same text: start, memory, bytes and CPU per key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <linux/perf_event.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/pty_session.h"
#include "support/scratch_folder.h"

namespace selfdoc::bench {
namespace {

using test::find_program;
using test::PtySession;
using test::terminfo_string;
using Clock = PtySession::Clock;
constexpr int document_lines = 1000;   // about 55,000 bytes of text and line table: near the most an image holds
constexpr int page_downs_to_end = 60;  // more than either program needs for 1,000 lines

// The last line shares no character with any line above it at any column, so that a terminal that
// sends only changed cells still sends it whole.
constexpr const char* last_line = "@@END@@";

struct Texts {
    std::string folder;  // where they are, and the counts of callgrind runs go
    std::string varied;  // lines of many lengths, as prose has them
    std::string equal;   // lines of one length
    std::string image;   // the varied text packed into an image
};

std::string write_text(const std::string& dir, const char* name, bool equal_lengths) {
    const std::string file = dir + "/" + name;
    FILE* out = std::fopen(file.c_str(), "w");
    const std::string words = "quick brown fox jumps over the lazy dog and runs far away into the hills again ";
    for (int i = 0; i + 1 < document_lines; ++i) {
        const size_t length = equal_lengths ? 40 : static_cast<size_t>(i * 37 % 61);
        std::fprintf(out, "L%05d %s %04d\n", i, words.substr(0, length).c_str(), i);
    }
    std::fprintf(out, "%s of the text\n", last_line);
    std::fclose(out);
    return file;
}

// The texts both programs show, and the image selfdoc packs from the first.
// They lie in a scratch folder that goes when the benchmarks end.
const Texts& texts() {
    static const test::ScratchFolder scratch;
    static const Texts made = [] {
        const std::string dir = scratch.path().string();
        Texts t{dir, write_text(dir, "varied.txt", false), write_text(dir, "equal.txt", true), dir + "/varied.exe"};
        const std::string pack = std::string(SELFDOC_BINARY) + " pack " + t.varied + " -o " + t.image + " >/dev/null";
        if (std::system(pack.c_str()) != 0) t.image.clear();
        return t;
    }();
    return made;
}

// How one program is started, what shows its first page is complete, and how it is quit.
struct Program {
    const char* name;
    std::vector<std::string> argv;
    std::string last_line_of_first_page;  // text of the page's last line
    std::string drawn_after_page;         // what the program draws once the first page is complete
    std::string page_drawn;               // what ends every later page: the cursor restored, or the prompt
    std::string last_page_drawn;          // what ends the last page, when that differs
    std::string quit_key;
    std::string search;  // the keys of a search for line 500
};

Program selfdoc_program(const std::string& file) {
    // clang-format off
    return {"selfdoc", {SELFDOC_BINARY, "view", file}, "L00022", "Col=001", "\x1b" "8", "", "\x1b", "FL00500\r"};
    // clang-format on
}

// less moves 20 columns per arrow here, as selfdoc does, so that both show the same columns.
Program less_program(const std::string& file) {
    const std::string base = file.substr(file.rfind('/') + 1);
    return {"less", {find_program("less"), "-#20", file}, "L00023", base, ":\x1b[K", "(END)", "q", "/L00500\r"};
}

// `argv` on an 80x25 terminal that no emulator reads: less without a history file or options from the
// environment, both in a UTF-8 locale.
PtySession run_on_terminal(const std::vector<std::string>& argv) {
    return PtySession(argv[0], {argv.begin() + 1, argv.end()}, 25, 80, {"LESSHISTFILE=-", "LANG=C.UTF-8", "LESS"},
                      test::Launch::session_leader, test::Screen::none);
}

bool wait_first_page(PtySession& session, const Program& program) {
    if (!session.wait_for_text(program.last_line_of_first_page)) return false;
    return session.wait_for_text(program.drawn_after_page, session.output().find(program.last_line_of_first_page));
}

double ms_since(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void report(benchmark::State& state, double selfdoc, double other) {
    state.counters["selfdoc"] = selfdoc;
    state.counters["other"] = other;
    state.counters["ratio"] = other > 0 ? selfdoc / other : 0;
}

bool have_everything(benchmark::State& state) {
    if (find_program("less").empty()) state.SkipWithError("less is not installed (apt-get install less)");
    else if (texts().image.empty()) state.SkipWithError("selfdoc pack failed");
    else return true;
    return false;
}

// The CPU time a process spends from now on, as the kernel's task clock counts it (no hardware counters
// are needed, so it works in virtual machines too).
class TaskClock {
public:
    explicit TaskClock(pid_t pid) {
        perf_event_attr attr{};
        attr.size = sizeof attr;
        attr.type = PERF_TYPE_SOFTWARE;
        attr.config = PERF_COUNT_SW_TASK_CLOCK;
        fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, pid, -1, -1, 0));
    }
    ~TaskClock() {
        if (fd_ >= 0) close(fd_);
    }
    TaskClock(const TaskClock&) = delete;
    TaskClock& operator=(const TaskClock&) = delete;
    // Nanoseconds so far; -1 where the kernel refuses to count.
    double ns() const {
        uint64_t value = 0;
        return fd_ >= 0 && read(fd_, &value, sizeof value) == sizeof value ? static_cast<double>(value) : -1;
    }

private:
    int fd_ = -1;
};

// Start to a complete first page, then quit.
double first_page_ms(const Program& program, benchmark::State& state) {
    PtySession session = run_on_terminal(program.argv);
    if (!session.ok() || !wait_first_page(session, program)) {
        state.SkipWithError((std::string(program.name) + ": no first page").c_str());
        return 0;
    }
    const double ms = ms_since(session.started(), Clock::now());
    session.type(program.quit_key);
    session.wait_exit();
    return ms;
}

void StartToFirstPage_vs_less(benchmark::State& state, bool from_image) {
    if (!have_everything(state)) return;
    double selfdoc_total = 0, less_total = 0;
    for (auto _ : state) {
        const double ms = first_page_ms(selfdoc_program(from_image ? texts().image : texts().varied), state);
        less_total += first_page_ms(less_program(texts().varied), state);
        selfdoc_total += ms;
        state.SetIterationTime(ms / 1000);
    }
    report(state, selfdoc_total / static_cast<double>(state.iterations()),
           less_total / static_cast<double>(state.iterations()));
}
BENCHMARK_CAPTURE(StartToFirstPage_vs_less, image_ms, true)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToFirstPage_vs_less, text_ms, false)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

struct PagingRun {
    double ms = 0;     // start to exit
    long peak_kb = 0;  // the program's own peak resident set
};

// VmHWM of /proc/PID/status: the peak resident set of the program since it was started. wait4's
// ru_maxrss would also count the pages of this benchmark that the forked child held before exec.
long own_peak_kb(int pid) {
    std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (status == nullptr) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    std::fclose(status);
    return kb;
}

// Start, first page, PgDn to the end of the text, quit: the whole process. Each PgDn waits for its
// page, as a reader's would; selfdoc, like the PC, keeps at most 15 keys waiting.
PagingRun page_to_end(const Program& program, benchmark::State& state) {
    PtySession session = run_on_terminal(program.argv);
    if (!session.ok() || !wait_first_page(session, program)) {
        state.SkipWithError((std::string(program.name) + ": no first page").c_str());
        return {};
    }
    const std::string page_down = terminfo_string("knp");
    for (int i = 0; i < page_downs_to_end && session.output().find(last_line) == std::string::npos; ++i) {
        const size_t sent_at = session.output().size();
        session.type(page_down);
        if (!session.wait_for_either(program.page_drawn, program.last_page_drawn, sent_at)) break;
    }
    if (session.output().find(last_line) == std::string::npos) {
        state.SkipWithError((std::string(program.name) + ": did not reach the end").c_str());
        return {};
    }
    const long peak_kb = own_peak_kb(session.pid());
    session.type(program.quit_key);
    if (!session.wait_exit()) {
        state.SkipWithError((std::string(program.name) + ": did not quit").c_str());
        return {};
    }
    return {ms_since(session.started(), session.exited()), peak_kb};
}

void PageToEndAndQuit_vs_less(benchmark::State& state) {
    if (!have_everything(state)) return;
    double selfdoc_total = 0, less_total = 0;
    for (auto _ : state) {
        const PagingRun selfdoc = page_to_end(selfdoc_program(texts().image), state);
        less_total += page_to_end(less_program(texts().varied), state).ms;
        selfdoc_total += selfdoc.ms;
        state.SetIterationTime(selfdoc.ms / 1000);
    }
    report(state, selfdoc_total / static_cast<double>(state.iterations()),
           less_total / static_cast<double>(state.iterations()));
}
BENCHMARK(PageToEndAndQuit_vs_less)
    ->Name("PageToEndAndQuit_vs_less/ms")
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void PeakMemory_vs_less(benchmark::State& state, bool from_image) {
    if (!have_everything(state)) return;
    long selfdoc_rss = 0, less_rss = 0;
    for (auto _ : state) {
        selfdoc_rss = std::max(
            selfdoc_rss, page_to_end(selfdoc_program(from_image ? texts().image : texts().varied), state).peak_kb);
        less_rss = std::max(less_rss, page_to_end(less_program(texts().varied), state).peak_kb);
    }
    report(state, static_cast<double>(selfdoc_rss), static_cast<double>(less_rss));
}
BENCHMARK_CAPTURE(PeakMemory_vs_less, image_kb, true)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PeakMemory_vs_less, text_kb, false)->Iterations(3)->Unit(benchmark::kMillisecond);

// What one run of presses cost: bytes to the terminal and CPU, per press.
struct KeyCost {
    double bytes = 0;
    double cpu_ns = 0;
};

// A key measured on both programs: the keys that set the view up first, the key, how often it is pressed.
struct KeyCase {
    const char* setup;  // terminfo key names, space separated
    const char* key;    // a terminfo key name, "search", or keys typed as they are
    int presses;
    bool equal_lines;  // on the text of equal-length lines
};

// A terminfo key name ("knp"), "search", or keys typed as they are ("S").
std::string key_bytes(const Program& program, const std::string& name) {
    if (name == "search") return program.search;
    return name.size() > 1 && name[0] == 'k' ? terminfo_string(name.c_str()) : name;
}

// The keys of `names` (space separated), each followed by a wait until the terminal is quiet, as a
// reader waits for the page; the bytes the program wrote meanwhile.
size_t press(PtySession& session, const Program& program, const std::string& names) {
    size_t bytes = 0;
    for (size_t at = 0; at < names.size();) {
        const size_t end = std::min(names.find(' ', at), names.size());
        session.type(key_bytes(program, names.substr(at, end - at)));
        bytes += session.drain(150);
        at = end + 1;
    }
    return bytes;
}

// The first page drawn and the terminal quiet again; false, and the benchmark skipped, when it is not.
bool first_page_drawn(PtySession& session, const Program& program, benchmark::State& state) {
    if (!session.ok() || !wait_first_page(session, program)) {
        state.SkipWithError((std::string(program.name) + ": no first page").c_str());
        return false;
    }
    session.drain(300);
    return true;
}

KeyCost key_cost(const Program& program, const KeyCase& c, benchmark::State& state) {
    PtySession session = run_on_terminal(program.argv);
    if (!first_page_drawn(session, program, state)) return {};
    const size_t first_page = session.output().size();
    if (c.presses == 0) {
        session.type(program.quit_key);
        session.wait_exit();
        return {static_cast<double>(first_page), 0};
    }
    press(session, program, c.setup);
    const TaskClock clock(session.pid());
    const double cpu_before = clock.ns();
    size_t bytes = 0;
    for (int i = 0; i < c.presses; ++i) bytes += press(session, program, c.key);
    const double cpu = clock.ns() - cpu_before;
    session.type(program.quit_key);
    session.wait_exit();
    return {static_cast<double>(bytes) / c.presses, cpu_before < 0 ? -1 : cpu / c.presses};
}

void BytesPerKey_vs_less(benchmark::State& state, KeyCase c) {
    if (!have_everything(state)) return;
    const std::string& text = c.equal_lines ? texts().equal : texts().varied;
    for (auto _ : state)
        report(state, key_cost(selfdoc_program(text), c, state).bytes, key_cost(less_program(text), c, state).bytes);
}
#define KEY_CASE(name, ...) \
    BENCHMARK_CAPTURE(BytesPerKey_vs_less, name, KeyCase{__VA_ARGS__})->Iterations(1)->Unit(benchmark::kMillisecond)
KEY_CASE(first_page, "", "", 0, false);
KEY_CASE(PgDn, "knp knp knp", "knp", 5, false);
KEY_CASE(PgUp, "knp knp knp knp knp knp knp knp", "kpp", 5, false);
KEY_CASE(Down, "knp knp knp", "kcud1", 5, false);
KEY_CASE(Down_equal_lines, "knp knp knp", "kcud1", 5, true);
KEY_CASE(Up, "knp knp knp", "kcuu1", 5, false);
KEY_CASE(Right, "knp knp knp", "kcuf1", 2, false);
KEY_CASE(Left, "knp knp knp kcuf1 kcuf1", "kcub1", 2, false);
KEY_CASE(Home, "knp knp knp", "khome", 1, false);
KEY_CASE(End, "knp knp knp", "kend", 1, false);
KEY_CASE(Search, "", "search", 1, false);

// Instructions as callgrind counts them, which unlike CPU time do not vary with the machine's load.
// Callgrind runs a program some fifty times slower, so the keys are few.
constexpr int counted_presses = 20;

// The count of a callgrind output file: its "totals:" line, else its "summary:" line; -1 if neither.
double callgrind_total(const std::string& file) {
    std::ifstream in(file);
    double summary = -1;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("totals:")) return std::strtod(line.c_str() + 7, nullptr);
        if (line.starts_with("summary:")) summary = std::strtod(line.c_str() + 8, nullptr);
    }
    return summary;
}

// The instructions of a whole run under callgrind: start, first page, the case's setup keys, `presses`
// of its key, each waiting for its frame as the byte figures do, and quit; -1 (and the benchmark
// skipped) when the run fails.
double instructions_of_run(const Program& program, const KeyCase& c, int presses, benchmark::State& state) {
    const std::string counts = texts().folder + "/callgrind." + program.name;
    std::vector<std::string> argv{find_program("valgrind"), "-q", "--tool=callgrind", "--callgrind-out-file=" + counts};
    argv.insert(argv.end(), program.argv.begin(), program.argv.end());
    std::remove(counts.c_str());
    PtySession session = run_on_terminal(argv);
    if (!first_page_drawn(session, program, state)) return -1;
    press(session, program, c.setup);
    for (int i = 0; i < presses; ++i) press(session, program, c.key);
    session.type(program.quit_key);
    const auto status = session.wait_exit();
    const bool quit = status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;  // a crash's count is no figure
    const double total = quit ? callgrind_total(counts) : -1;
    std::remove(counts.c_str());
    if (total < 0) state.SkipWithError((std::string(program.name) + ": no count from callgrind").c_str());
    return total;
}

// The instructions per press of the case's key: the run with its presses less the run without them.
double instructions_per_press(const Program& program, const KeyCase& c, benchmark::State& state) {
    const double without = instructions_of_run(program, c, 0, state);
    const double with = without < 0 ? -1 : instructions_of_run(program, c, c.presses, state);
    return with < 0 ? -1 : (with - without) / c.presses;
}

bool have_valgrind(benchmark::State& state) {
    if (!find_program("valgrind").empty()) return true;
    state.SkipWithError("valgrind is not installed: the CPU time figures (cpu_us, /us) stand in for instructions");
    return false;
}

void CpuPerDown_vs_less(benchmark::State& state) {
    if (!have_everything(state)) return;
    const KeyCase down{"knp knp knp", "kcud1", 20, false};
    for (auto _ : state) {
        const double selfdoc = key_cost(selfdoc_program(texts().varied), down, state).cpu_ns;
        const double less = key_cost(less_program(texts().varied), down, state).cpu_ns;
        if (selfdoc < 0 || less < 0) state.SkipWithError("the kernel does not count task time (perf_event_open)");
        report(state, selfdoc / 1000, less / 1000);
    }
}
BENCHMARK(CpuPerDown_vs_less)->Name("CpuPerDown_vs_less/us")->Iterations(1)->Unit(benchmark::kMillisecond);

// Down as terminfo's kcud1 (ESC O B, what xterm sends in the keypad mode that less turns on and selfdoc
// does not), or as ESC [ B (what it sends otherwise): less takes the second far faster than the first.
void InstructionsPerDown_vs_less(benchmark::State& state, const char* down_key) {
    if (!have_everything(state) || !have_valgrind(state)) return;
    const KeyCase down{"knp knp knp", down_key, counted_presses, false};
    for (auto _ : state) {
        const double selfdoc = instructions_per_press(selfdoc_program(texts().varied), down, state);
        const double less = selfdoc < 0 ? -1 : instructions_per_press(less_program(texts().varied), down, state);
        if (less >= 0) report(state, selfdoc, less);
    }
}
BENCHMARK_CAPTURE(InstructionsPerDown_vs_less, kcud1, "kcud1")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(InstructionsPerDown_vs_less, csi, "\x1b[B")->Iterations(1)->Unit(benchmark::kMillisecond);

// Direct output ('S') against the BIOS path on PgDn, three pages into the text.
constexpr KeyCase page_down_through_bios{"knp knp knp", "knp", 5, false};
constexpr KeyCase page_down_direct{"S knp knp knp", "knp", 5, false};

// The bytes sent and the CPU used per PgDn.
void DirectPgDn_vs_bios(benchmark::State& state, bool bytes) {
    if (!have_everything(state)) return;
    for (auto _ : state) {
        Program selfdoc = selfdoc_program(texts().varied);
        const KeyCost bios = key_cost(selfdoc, page_down_through_bios, state);
        const KeyCost straight = key_cost(selfdoc, page_down_direct, state);
        if (bytes) report(state, straight.bytes, bios.bytes);
        else report(state, straight.cpu_ns / 1000, bios.cpu_ns / 1000);
    }
}
BENCHMARK_CAPTURE(DirectPgDn_vs_bios, bytes, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DirectPgDn_vs_bios, cpu_us, false)->Iterations(1)->Unit(benchmark::kMillisecond);

// The instructions per PgDn.
void DirectPgDnInstructions_vs_bios(benchmark::State& state) {
    if (!have_everything(state) || !have_valgrind(state)) return;
    KeyCase through_bios = page_down_through_bios, direct = page_down_direct;
    through_bios.presses = direct.presses = counted_presses;
    for (auto _ : state) {
        const Program selfdoc = selfdoc_program(texts().varied);
        const double bios = instructions_per_press(selfdoc, through_bios, state);
        const double straight = bios < 0 ? -1 : instructions_per_press(selfdoc, direct, state);
        if (straight >= 0) report(state, straight, bios);
    }
}
BENCHMARK(DirectPgDnInstructions_vs_bios)
    ->Name("DirectPgDn_vs_bios/instructions")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace selfdoc::bench
