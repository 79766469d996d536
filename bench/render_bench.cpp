// Page redraw speed on the virtual PC: 23 lines of 80 shown columns with colour codes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "image/stored_fields.h"
#include "platform/virtual_pc.h"
#include "render/render.h"
#include "support/quiet_pc.h"

namespace selfdoc {
namespace {

// Each line: a colour code every 10 shown characters, 80 shown in all, and a marker.
std::vector<uint8_t> coloured_page() {
    std::string text;
    for (int line = 0; line < 23; ++line) {
        for (int part = 0; part < 8; ++part) {
            text += "~" + std::string(1, "1234567"[(line + part) % 7]) + "F";
            text += "abcd~#1efghij";
        }
        text += "\r\n";
    }
    return {text.begin(), text.end()};
}

// Both benchmarks run this same setup and differ only in the direct_video value, so their times
// compare directly. The document and PC are built before the loop and stay out of the timing.
void redraw(benchmark::State& state, uint8_t direct_video) {
    auto image = std::make_unique<DocumentImage>();
    const uint8_t title[] = {'B', 'E', 'N', 'C', 'H'};
    write_stored_fields(*image, title);
    write_text_and_line_table(*image, coloured_page());
    image->set(field::direct_video, direct_video);
    image->set(field::video_segment, VirtualPc::colour_video_segment);
    image->set(field::crt_status_port, VirtualPc::colour_status_port);
    test::QuietClient client;
    VirtualPc pc(*image, client, {});
    Viewer viewer{*image, pc};
    for (auto _ : state) {
        const RenderOutcome outcome = redraw_page(viewer);
        benchmark::DoNotOptimize(outcome);
    }
    // One item is one whole page, so the reported rate is pages per second.
    state.SetItemsProcessed(state.iterations());
}

void BM_RedrawPageThroughTheBios(benchmark::State& state) { redraw(state, 0); }
void BM_RedrawPageDirect(benchmark::State& state) { redraw(state, 1); }

BENCHMARK(BM_RedrawPageThroughTheBios)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawPageDirect)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace selfdoc
