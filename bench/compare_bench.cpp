// selfdoc beside less in an 80x25 pseudo-terminal on the same text: first page, paging to the end, memory, bytes per key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "pty_session.h"

namespace selfdoc::bench {
namespace {

using Clock = PtySession::Clock;
constexpr int document_lines = 1000;   // about 55,000 bytes of text and line table: near the most an image holds
constexpr int page_downs_to_end = 60;  // more than either program needs for 1,000 lines

// The last line shares no character with any line above it at any column, so that a terminal that
// sends only changed cells still sends it whole.
constexpr const char* last_line = "@@END@@";

// The text both programs show: numbered lines that no other line contains.
const std::string& document_path() {
    static const std::string path = [] {
        char folder[] = "/tmp/selfdoc-compare-XXXXXX";
        const std::string dir = mkdtemp(folder) ? folder : "/tmp";
        const std::string file = dir + "/compare-text.txt";
        FILE* out = std::fopen(file.c_str(), "w");
        for (int i = 0; i + 1 < document_lines; ++i)
            std::fprintf(out, "L%05d quick brown fox jumps over the lazy dog %04d\n", i, i);
        std::fprintf(out, "%s of the text\n", last_line);
        std::fclose(out);
        return file;
    }();
    return path;
}

// How one program is started, what shows its first page is complete, and how it is quit.
struct Program {
    const char* name;
    std::vector<std::string> argv;
    std::string last_line_of_first_page;  // text of the page's last line
    std::string drawn_after_page;         // what the program draws once the first page is complete
    std::string page_drawn;               // what ends every later page: the cursor parked, or the prompt
    std::string last_page_drawn;          // what ends the last page, when that differs
    std::string quit_key;
};

Program selfdoc_program() {
    // A page after PgDn ends with the Row digits up to column 70, then the cursor moved on to column 79.
    return {"selfdoc", {SELFDOC_BINARY, "view", document_path()}, "L00022", "Col=001", "\x1b[8C", "", "\x1b"};
}

Program less_program() {
    return {"less", {find_program("less"), document_path()}, "L00023", "compare-text.txt", ":\x1b[K", "(END)", "q"};
}

bool wait_first_page(PtySession& session, const Program& program) {
    if (!session.wait_for(program.last_line_of_first_page)) return false;
    return session.wait_for(program.drawn_after_page, session.output().find(program.last_line_of_first_page));
}

double ms_since(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Start to a complete first page, then quit.
double first_page_ms(const Program& program, benchmark::State& state) {
    PtySession session(program.argv);
    if (!session.ok() || !wait_first_page(session, program)) {
        state.SkipWithError((std::string(program.name) + ": no first page").c_str());
        return 0;
    }
    const double ms = ms_since(session.started(), Clock::now());
    session.send(program.quit_key);
    session.wait_exit();
    return ms;
}

struct PagingRun {
    double ms = 0;      // start to exit
    long max_rss = 0;   // KB
};

// Start, first page, PgDn to the end of the text, quit: the whole process. Each PgDn waits for its
// page, as a reader's would; selfdoc, like the PC, keeps at most 15 keys waiting.
PagingRun page_to_end(const Program& program, benchmark::State& state) {
    PtySession session(program.argv);
    if (!session.ok() || !wait_first_page(session, program)) {
        state.SkipWithError((std::string(program.name) + ": no first page").c_str());
        return {};
    }
    const std::string page_down = terminfo_string("knp");
    for (int i = 0; i < page_downs_to_end && session.output().find(last_line) == std::string::npos; ++i) {
        const size_t sent_at = session.output().size();
        session.send(page_down);
        if (!session.wait_for_either(program.page_drawn, program.last_page_drawn, sent_at)) break;
    }
    if (session.output().find(last_line) == std::string::npos) {
        state.SkipWithError((std::string(program.name) + ": did not reach the end").c_str());
        return {};
    }
    session.send(program.quit_key);
    const long max_rss = session.wait_exit();
    return {ms_since(session.started(), session.exited()), max_rss};
}

void need_less(benchmark::State& state) {
    if (find_program("less").empty()) state.SkipWithError("less is not installed (apt-get install less)");
}

void Terminal_FirstPage(benchmark::State& state) {
    need_less(state);
    double selfdoc_total = 0, less_total = 0;
    for (auto _ : state) {
        const double selfdoc_ms = first_page_ms(selfdoc_program(), state);
        less_total += first_page_ms(less_program(), state);
        selfdoc_total += selfdoc_ms;
        state.SetIterationTime(selfdoc_ms / 1000);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["selfdoc_ms"] = selfdoc_total / n;
    state.counters["less_ms"] = less_total / n;
    state.counters["ratio"] = less_total > 0 ? selfdoc_total / less_total : 0;
}
BENCHMARK(Terminal_FirstPage)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void Terminal_PageToEndAndQuit(benchmark::State& state) {
    need_less(state);
    double selfdoc_total = 0, less_total = 0;
    long selfdoc_rss = 0, less_rss = 0;
    for (auto _ : state) {
        const PagingRun selfdoc = page_to_end(selfdoc_program(), state);
        const PagingRun less = page_to_end(less_program(), state);
        selfdoc_total += selfdoc.ms;
        less_total += less.ms;
        selfdoc_rss = std::max(selfdoc_rss, selfdoc.max_rss);
        less_rss = std::max(less_rss, less.max_rss);
        state.SetIterationTime(selfdoc.ms / 1000);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["selfdoc_ms"] = selfdoc_total / n;
    state.counters["less_ms"] = less_total / n;
    state.counters["ratio"] = less_total > 0 ? selfdoc_total / less_total : 0;
    state.counters["selfdoc_maxrss_kb"] = static_cast<double>(selfdoc_rss);
    state.counters["less_maxrss_kb"] = static_cast<double>(less_rss);
}
BENCHMARK(Terminal_PageToEndAndQuit)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// Mean bytes a program writes to the terminal for one press of a key, over `presses` presses.
double bytes_per_key(const Program& program, const std::string& key, int presses, benchmark::State& state) {
    PtySession session(program.argv);
    if (!session.ok() || !wait_first_page(session, program)) {
        state.SkipWithError((std::string(program.name) + ": no first page").c_str());
        return 0;
    }
    session.drain(300);
    // Start a few pages in, so that Up has lines above it.
    for (int i = 0; i < 3; ++i) {
        session.send(terminfo_string("knp"));
        session.drain(150);
    }
    size_t bytes = 0;
    for (int i = 0; i < presses; ++i) {
        session.send(key);
        bytes += session.drain(150);
    }
    session.send(program.quit_key);
    session.wait_exit();
    return static_cast<double>(bytes) / presses;
}

void Terminal_BytesPerKey(benchmark::State& state, const char* capability) {
    need_less(state);
    const std::string key = terminfo_string(capability);
    if (key.empty()) state.SkipWithError("xterm-256color has no such key");
    for (auto _ : state) {
        state.counters["selfdoc_bytes"] = bytes_per_key(selfdoc_program(), key, 5, state);
        state.counters["less_bytes"] = bytes_per_key(less_program(), key, 5, state);
    }
}
BENCHMARK_CAPTURE(Terminal_BytesPerKey, PgDn, "knp")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Terminal_BytesPerKey, Down, "kcud1")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Terminal_BytesPerKey, Up, "kcuu1")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Terminal_BytesPerKey, Right, "kcuf1")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace selfdoc::bench
