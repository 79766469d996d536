// Bytes the terminal front end writes for the first page and for page and line steps of coloured text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/main_loop.h"
#include "front/terminal/terminal_output.h"
#include "image/image_reader.h"
#include "image/pack.h"
#include "platform/virtual_pc.h"

namespace selfdoc {
namespace {

// A page full of coloured text: every line 79 columns, with five colour changes.
std::unique_ptr<DocumentImage> coloured_document() {
    std::string text;
    for (int k = 0; k < 200; ++k) {
        std::string line = "~1FLine " + std::to_string(k) +
                           " ~1Ehighlighted~1F words, ~4Fa red box~1F, ~2Agreen~1F and ";
        line += "~70 bar ~1F plain text";
        while (line.size() < 79 + 3 * 9) line += '.';
        text += line + "\n";
    }
    PackOptions options;
    options.name = "bench";
    const auto packed = pack_document({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, options);
    return read_image_file(packed.file, "bench").image;
}

// Mirrors the PC into a TerminalScreen as the terminal client does and counts the bytes sent between key reads.
class CountingClient final : public PcClient {
public:
    explicit CountingClient(std::vector<KeyPress> keys) : keys_(std::move(keys)) {}
    void flush(VirtualPc& pc, Flush why) override {
        const auto scrolls = pc.take_scrolls();
        pending_ += screen_.frame(pc.video(), pc.cursor(), scrolls).size();
        if (why == Flush::key_read) {
            bytes_per_step.push_back(pending_);
            pending_ = 0;
        }
    }
    void await_key(VirtualPc& pc) override {
        if (next_ < keys_.size()) pc.push_key(keys_[next_++]);
        else pc.drain();
    }
    void time_passes(VirtualPc& pc, Poll) override { pc.set_ticks(pc.ticks() + 1); }
    void run_interpreter(VirtualPc&, const std::string&, const std::string&) override {}
    bool printer_output(VirtualPc&, std::span<const uint8_t>) override { return true; }

    std::vector<size_t> bytes_per_step;  // [0]: the first page; then one entry per key

private:
    TerminalScreen screen_{AttributeStyle::colour, true};
    std::vector<KeyPress> keys_;
    size_t next_ = 0;
    size_t pending_ = 0;
};

void BM_TerminalBytesPerStep(benchmark::State& state) {
    const auto document = coloured_document();
    const std::vector<KeyPress> keys = {{0x51, 0}, {0x50, 0}, {0x48, 0}};  // PgDn, Down, Up
    std::vector<size_t> bytes;
    for (auto _ : state) {
        DocumentImage image = *document;
        CountingClient client(keys);
        VirtualPc pc(image, client, {3, {}});
        Viewer viewer{image, pc};
        start_viewer(viewer);
        bytes = client.bytes_per_step;
        benchmark::DoNotOptimize(bytes.data());
    }
    if (bytes.size() < 4) {
        state.SkipWithError("the viewer did not reach every step");
        return;
    }
    state.counters["first_page_bytes"] = static_cast<double>(bytes[0]);
    state.counters["pgdn_bytes"] = static_cast<double>(bytes[1]);
    state.counters["down_bytes"] = static_cast<double>(bytes[2]);
    state.counters["up_bytes"] = static_cast<double>(bytes[3]);
    // What a one-line step may cost: the new line's 79 cells, its colour changes (about 8 bytes each,
    // ten of them) and about 30 bytes of scrolling and cursor control, besides the status figures.
    state.counters["line_step_budget"] = 79 + 10 * 8 + 30 + 16;
}
BENCHMARK(BM_TerminalBytesPerStep)->Unit(benchmark::kMicrosecond);

// The diff of one frame in which nothing changed: what every idle flush costs.
void BM_TerminalIdleFrame(benchmark::State& state) {
    TerminalScreen screen(AttributeStyle::colour, true);
    std::array<uint8_t, video_buffer_bytes> video{};
    for (size_t i = 0; i < video.size(); i += 2) {
        video[i] = static_cast<uint8_t>('A' + i % 26);
        video[i + 1] = static_cast<uint8_t>(0x10 + i % 7);
    }
    (void)screen.frame(video, {0, 0}, {});
    for (auto _ : state) benchmark::DoNotOptimize(screen.frame(video, {0, 0}, {}));
}
BENCHMARK(BM_TerminalIdleFrame);

}  // namespace
}  // namespace selfdoc
