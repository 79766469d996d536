// Benchmarks of image files: validating and loading a maximum-size image, and packing its text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "image/image_reader.h"
#include "image/pack.h"

namespace {

// 717 lines of 79 characters and one of 11: L + 2N = 59,528, the most an image holds.
std::vector<uint8_t> largest_text() {
    std::string text;
    // Each of these lines takes 81 bytes with its CR LF, so with the last line's 13 the text is
    // 717 * 81 + 13 = 58,090 bytes.
    for (int i = 0; i < 717; ++i) text += std::string(79, static_cast<char>('a' + i % 26)) + "\r\n";
    text += std::string(11, 'z') + "\r\n";
    return {text.begin(), text.end()};
}

std::vector<uint8_t> largest_image_file() {
    selfdoc::PackOptions options;
    options.name = "LARGEST.TXT";
    return selfdoc::pack_document(largest_text(), options).file;
}

void validate_and_load_largest_image(benchmark::State& state) {
    const auto file = largest_image_file();
    // The sum is 65,328 bytes; any other size skips the benchmark, so a smaller image is not timed
    // as the largest. Packing happened above, outside the timed loop.
    if (file.size() != 0x40 + 0x1668 + 59528) state.SkipWithError("the image is not of the largest size");
    for (auto _ : state) {
        auto loaded = selfdoc::read_image_file(file, "LARGEST.EXE");
        benchmark::DoNotOptimize(loaded.image.get());
    }
    // Throughput counts the whole file, headers included, once per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(validate_and_load_largest_image)->Unit(benchmark::kMicrosecond);

void pack_largest_text(benchmark::State& state) {
    const auto text = largest_text();
    selfdoc::PackOptions options;
    options.name = "LARGEST.TXT";
    for (auto _ : state) {
        auto packed = selfdoc::pack_document(text, options);
        benchmark::DoNotOptimize(packed.file.data());
    }
    // Throughput here is measured on the text going in, not on the larger file that comes out.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(pack_largest_text)->Unit(benchmark::kMicrosecond);

}  // namespace
