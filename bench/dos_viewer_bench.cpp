// What the 16-bit viewer's keys would take on a 4.77 MHz 8088: its instructions and BIOS calls as the 8086
// engine counts them, and the estimate of the cycle model (src/emulated/cycle_model.h).
//
// The model: the 8086 data sheet's clocks for each instruction's form, plus 4 clocks for every byte of
// data it moves over the 8088's bus, for the viewer's code; 1,000 clocks for each BIOS call and 25 more
// for each cell a call fills or moves. Every row plays the largest document an image
// holds (78 columns of prose on every line) and counts one key, from the key read that takes it to the
// next key read; the rows of the scans leave out the redraw of the page that follows them, counted
// apart as the same page drawn again by Left at column 0.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_document.h"
#include "emulated/emulated_play.h"
#include "image/dos_viewer.h"
#include "image/stored_fields.h"

namespace selfdoc {
namespace {

using emulated::CodeCounts;

const DocumentImage& largest_document() {
    static const DocumentImage image = [] {
        DocumentImage document;
        const uint8_t title[] = {'B', 'E', 'N', 'C', 'H'};
        write_stored_fields(document, title);
        write_text_and_line_table(document, bench::largest_text());
        lay_dos_viewer(document);
        return document;
    }();
    return image;
}

// What the script's last key cost: from the read that took it to the next; with no keys, from the start
// to the first read (the first page).
CodeCounts last_key(const std::string& keys, benchmark::State& state) {
    PlayOptions options;
    options.keys = keys;
    const EmulatedPlay play = play_image_code(largest_document(), options);
    const auto& reads = play.engine.at_key_reads;
    if (!play.failure.empty() || reads.empty()) {
        state.SkipWithError("the 16-bit viewer did not run to its key reads");
        return {};
    }
    if (keys.empty()) return reads.front();
    if (reads.size() < 2) return {};
    return reads.back() - reads[reads.size() - 2];
}

void report(benchmark::State& state, const CodeCounts& counts) {
    state.counters["instructions"] = static_cast<double>(counts.instructions);
    state.counters["BIOS_calls"] = static_cast<double>(counts.service_calls());
    state.counters["viewer_ms"] = static_cast<double>(counts.clocks) * 1000.0 / emulated::clock_hz;
    state.counters["est_ms"] = counts.estimated_ms();
}

// One key's cost; with `redraw`, less the cost of the same page drawn again.
void key_on_an_8088(benchmark::State& state, const std::string& keys, bool less_redraw) {
    CodeCounts counts;
    for (auto _ : state) {
        counts = last_key(keys, state);
        if (less_redraw) counts = counts - last_key("<Left>", state);
    }
    report(state, counts);
}

BENCHMARK_CAPTURE(key_on_an_8088, first_page_through_the_bios, std::string(), false)->Iterations(1);
BENCHMARK_CAPTURE(key_on_an_8088, page_down_through_the_bios, std::string("<PgDn>"), false)->Iterations(1);
BENCHMARK_CAPTURE(key_on_an_8088, down_through_the_bios, std::string("<Down>"), false)->Iterations(1);
BENCHMARK_CAPTURE(key_on_an_8088, page_down_in_direct_video, std::string("S <PgDn>"), false)->Iterations(1);
// A phrase whose first letter the text lacks, and one whose first letter comes every five bytes and
// whose first seven match often.
BENCHMARK_CAPTURE(key_on_an_8088, failed_search_scan, std::string("F QUICK BROWN FOX <Enter>"), true)->Iterations(1);
BENCHMARK_CAPTURE(key_on_an_8088, failed_search_scan_of_many_starts, std::string("F THE THIRD THING <Enter>"), true)
    ->Iterations(1);
BENCHMARK_CAPTURE(key_on_an_8088, marker_jump_scan_with_no_marker, std::string("<F1>"), true)->Iterations(1);

}  // namespace
}  // namespace selfdoc
