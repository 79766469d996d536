// Keys per second through the headless player: the real viewer on the virtual PC, in virtual time.
#include <benchmark/benchmark.h>

#include "bench_document.h"
#include "front/headless/player.h"

namespace {

void keys_through_the_player(benchmark::State& state) {
    const auto document = selfdoc::bench::colour_document("PLAYER BENCHMARK");
    selfdoc::PlayOptions options;
    options.keys = selfdoc::bench::moving_key_script(static_cast<int>(state.range(0)));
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
