// Keys per second through the headless player: the real viewer on the virtual PC, in virtual time.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "front/player.h"
#include "image/stored_fields.h"

namespace {

// 800 lines of text with colour codes, CR LF line ends (well inside the largest image).
std::unique_ptr<selfdoc::DocumentImage> bench_document() {
    std::string text;
    for (int i = 0; i < 800; ++i)
        text += "~1E" + std::to_string(i) + " the quick brown fox ~4Fjumps~1F over the lazy dog\r\n";
    auto image = std::make_unique<selfdoc::DocumentImage>();
    const std::string title = "PLAYER BENCHMARK";
    selfdoc::write_stored_fields(*image, {reinterpret_cast<const uint8_t*>(title.data()), title.size()});
    selfdoc::write_text_and_line_table(*image, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    return image;
}

// Line steps, pages and sideways moves in turn; every key redraws a line or a page.
std::string key_script(int keys) {
    static const char* const cycle[] = {"<Down>", "<Down>", "<PgDn>", "<Up>", "<Right>", "<Left>", "<PgUp>", "<End>", "<Home>", "s"};
    std::string script;
    for (int i = 0; i < keys; ++i) script += std::string(cycle[i % 10]) + " ";
    return script;
}

void keys_through_the_player(benchmark::State& state) {
    const auto document = bench_document();
    selfdoc::PlayOptions options;
    options.keys = key_script(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const selfdoc::PlayResult result = selfdoc::play(*document, options);
        if (result.end != "blocked") state.SkipWithError("the run did not take every key");
        benchmark::DoNotOptimize(result.video.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The viewer runs on a thread of its own: wall time is what counts.
BENCHMARK(keys_through_the_player)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
