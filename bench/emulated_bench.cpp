// Keys per second through selfdoc-dosplay's player: the image's own 16-bit viewer on the 8086 engine.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_document.h"
#include "emulated/emulated_play.h"
#include "image/dos_viewer.h"

namespace {

// The player benchmark's document with the 16-bit viewer laid in.
std::unique_ptr<selfdoc::DocumentImage> viewer_document() {
    auto image = selfdoc::bench::colour_document("ENGINE BENCHMARK");
    selfdoc::lay_dos_viewer(*image);
    return image;
}

void keys_through_the_engine(benchmark::State& state) {
    const auto document = viewer_document();
    selfdoc::PlayOptions options;
    options.keys = selfdoc::bench::moving_key_script(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const selfdoc::EmulatedPlay play = selfdoc::play_image_code(*document, options);
        if (!play.failure.empty() || play.result.end != "blocked")
            state.SkipWithError("the run did not take every key");
        benchmark::DoNotOptimize(play.result.video.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The viewer runs on a thread of its own: wall time is what counts.
BENCHMARK(keys_through_the_engine)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
