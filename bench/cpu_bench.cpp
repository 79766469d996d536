// CPU that selfdoc uses on a terminal while it waits for a key, and while it scrolls by itself.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <thread>

#include "support/pty_session.h"
#include "support/scratch_folder.h"

namespace selfdoc::bench {
namespace {

using test::PtySession;

// A text long enough that a forward auto-scroll at 8 ticks a line runs for the whole measure, in a
// scratch folder that goes when the benchmarks end.
const std::string& long_text() {
    static const test::ScratchFolder scratch;
    static const std::string path = [] {
        const std::string file = (scratch.path() / "long.txt").string();
        FILE* out = std::fopen(file.c_str(), "w");
        for (int i = 0; i < 1000; ++i) std::fprintf(out, "Line %04d of a text that scrolls by itself\n", i);
        std::fclose(out);
        return file;
    }();
    return path;
}

// Runs the viewer for `seconds` after its first page (after `keys`, if any), then quits; reports
// the CPU seconds it used and that as a share of one core.
void measure(benchmark::State& state, const char* keys, int seconds) {
    for (auto _ : state) {
        PtySession session(SELFDOC_BINARY, {"view", long_text()}, 25, 80, {"LANG=C.UTF-8"},
                           test::Launch::session_leader, test::Screen::none);
        if (!session.ok() || !session.wait_for_text("Col=001")) {
            state.SkipWithError("selfdoc: no first page");
            return;
        }
        session.type(keys);
        const auto start = PtySession::Clock::now();
        while (PtySession::Clock::now() - start < std::chrono::seconds(seconds)) session.drain(200);
        session.type("\x1b");  // stops an auto-scroll; Esc at the main loop then quits
        session.drain(100);
        session.type("\x1b");
        if (!session.wait_exit()) {
            state.SkipWithError("selfdoc did not quit");
            return;
        }
        const double wall = std::chrono::duration<double>(session.exited() - session.started()).count();
        state.SetIterationTime(wall);
        state.counters["cpu_s"] = session.cpu_seconds();
        state.counters["core_share_pct"] = 100 * session.cpu_seconds() / wall;
    }
}

void Cpu_WaitingForAKey(benchmark::State& state) { measure(state, "", 10); }
void Cpu_AutoScroll(benchmark::State& state) { measure(state, "\x13", 30); }  // Ctrl+S

BENCHMARK(Cpu_WaitingForAKey)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(Cpu_AutoScroll)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace selfdoc::bench
