// Auto-scroll on the terminal client at each speed: host milliseconds per line against the period, the
// client's waits on the host clock measured as they fall.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/main_loop.h"
#include "front/terminal/terminal_client.h"
#include "image/stored_fields.h"

namespace selfdoc::bench {
namespace {

constexpr double tick_ms = 65536.0 / 1193182.0 * 1000.0;

std::unique_ptr<DocumentImage> long_document() {
    std::vector<uint8_t> text;
    for (int i = 0; i < 1000; ++i) {
        const std::string line = "Line " + std::to_string(i) + "\r\n";
        text.insert(text.end(), line.begin(), line.end());
    }
    auto image = std::make_unique<DocumentImage>();
    const std::string title = "AUTO-SCROLL";
    write_stored_fields(*image, std::vector<uint8_t>(title.begin(), title.end()));
    write_text_and_line_table(*image, text);
    return image;
}

// Ctrl+S, then Ins `faster` times, or Del for -1.
std::string scroll_keys(int faster) {
    std::string keys = "\x13";
    for (int i = 0; i < faster; ++i) keys += "\x1b[2~";
    if (faster < 0) keys += "\x1b[3~";
    return keys;
}

// Ctrl+S, then Ins `faster` times (each halves the period of 8 ticks) or Del once for -1; the viewer
// scrolls for `seconds` on a client that writes to /dev/null, then Esc stops it and Esc quits.
void AutoScroll_MsPerLine(benchmark::State& state) {
    const auto faster = static_cast<int>(state.range(0));
    const double period_ticks = faster >= 0 ? 8.0 / (1 << faster) : 16.0;
    for (auto _ : state) {
        auto document = long_document();
        int input[2];
        if (pipe(input) != 0) return state.SkipWithError("no pipe");
        const std::string keys = scroll_keys(faster);
        (void)!write(input[1], keys.data(), keys.size());
        TerminalModes modes(input[0]);
        SignalPipe signals;
        TerminalSetup setup;
        setup.input_fd = input[0];
        setup.output_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        TerminalClient client(setup, modes, signals);
        VirtualPc pc(*document, client, {3, {}});
        const auto seconds = std::chrono::milliseconds(static_cast<int>(20 * period_ticks * tick_ms));
        std::thread typist([&] {
            std::this_thread::sleep_for(seconds);
            (void)!write(input[1], "\x1b", 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            (void)!write(input[1], "\x1b", 1);
        });
        const auto start = std::chrono::steady_clock::now();
        Viewer viewer{*document, pc};
        start_viewer(viewer);
        typist.join();
        const double elapsed_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() - 100;
        const double lines = document->get(field::top_line);
        state.counters["ms_per_line"] = elapsed_ms / lines;
        state.counters["period_ms"] = period_ticks * tick_ms;
        state.counters["of_period_pct"] = 100 * (elapsed_ms / lines) / (period_ticks * tick_ms);
        close(input[0]);
        close(input[1]);
        close(setup.output_fd);
    }
}

BENCHMARK(AutoScroll_MsPerLine)->Arg(-1)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace selfdoc::bench
