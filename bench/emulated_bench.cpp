// Keys per second through selfdoc-dosplay's player: the image's own 16-bit viewer on the 8086 engine.
#include <benchmark/benchmark.h>

#include <string>

#include "emulated/emulated_play.h"
#include "image/dos_viewer.h"
#include "image/stored_fields.h"

namespace {

// The player benchmark's document: 800 lines with colour codes, and the 16-bit viewer laid in.
std::unique_ptr<selfdoc::DocumentImage> viewer_document() {
    std::string text;
    for (int i = 0; i < 800; ++i)
        text += "~1E" + std::to_string(i) + " the quick brown fox ~4Fjumps~1F over the lazy dog\r\n";
    auto image = std::make_unique<selfdoc::DocumentImage>();
    const std::string title = "ENGINE BENCHMARK";
    selfdoc::write_stored_fields(*image, {reinterpret_cast<const uint8_t*>(title.data()), title.size()});
    selfdoc::write_text_and_line_table(*image, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    selfdoc::lay_dos_viewer(*image);
    return image;
}

// The player benchmark's cycle of line steps, pages and sideways moves.
std::string key_script(int keys) {
    static const char* const cycle[] = {"<Down>", "<Down>", "<PgDn>", "<Up>", "<Right>", "<Left>", "<PgUp>", "<End>", "<Home>", "s"};
    std::string script;
    for (int i = 0; i < keys; ++i) script += std::string(cycle[i % 10]) + " ";
    return script;
}

void keys_through_the_engine(benchmark::State& state) {
    const auto document = viewer_document();
    selfdoc::PlayOptions options;
    options.keys = key_script(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const selfdoc::EmulatedPlay play = selfdoc::play_image_code(*document, options);
        if (!play.failure.empty() || play.result.end != "blocked") state.SkipWithError("the run did not take every key");
        benchmark::DoNotOptimize(play.result.video.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The viewer runs on a thread of its own: wall time is what counts.
BENCHMARK(keys_through_the_engine)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
