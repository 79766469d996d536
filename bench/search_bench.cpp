// Search and marker jump speed over a document of the largest size an image holds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_document.h"
#include "image/stored_fields.h"
#include "platform/virtual_pc.h"
#include "prompts/search.h"
#include "support/quiet_pc.h"

namespace selfdoc {
namespace {

struct LargestDocument {
    std::unique_ptr<DocumentImage> image = std::make_unique<DocumentImage>();
    test::QuietClient client;
    // Held by pointer because it is built only at the end of the constructor, once the image holds
    // its fields and text. Declared last, it is also destroyed first, while image and client still
    // exist.
    std::unique_ptr<VirtualPc> pc;

    LargestDocument() {
        const uint8_t title[] = {'B', 'E', 'N', 'C', 'H'};
        write_stored_fields(*image, title);
        write_text_and_line_table(*image, bench::largest_text());
        pc = std::make_unique<VirtualPc>(*image, client, VirtualPcSetup{});
    }
    bool has_largest_size() const {
        // Each line costs two bytes of table beside its text: 5000 bytes in 100 lines count as
        // 5200. The unsigned 32-bit term keeps the sum from wrapping at 65536.
        return image->get(field::text_length) + 2u * static_cast<uint32_t>(image->get(field::line_count)) ==
               max_text_and_table;
    }
    // The pattern must fit the field, as the copy goes by the pattern's length alone. Bytes behind
    // it keep what they held.
    void set_pattern(std::string_view pattern) {
        auto buffer = image->buffer(field::search_pattern);
        std::copy(pattern.begin(), pattern.end(), buffer.begin());
    }
};

void BM_FailedSearchOverTheLargestDocument(benchmark::State& state) {
    LargestDocument document;
    if (!document.has_largest_size()) state.SkipWithError("the document is not of the largest size");
    document.set_pattern("THE THIRD THING");
    Viewer viewer{*document.image, *document.pc};
    for (auto _ : state) {
        const LoopEntry entry = search_stored_pattern(viewer);
        benchmark::DoNotOptimize(entry);
    }
    // A failed search leaves the top line at 0, so the loop needs no reset between passes and a
    // moved view shows that the pattern was found.
    if (document.image->get(field::top_line) != 0) state.SkipWithError("the search found something");
}

void BM_MarkerJumpAcrossTheLargestDocument(benchmark::State& state) {
    LargestDocument document;
    if (!document.has_largest_size()) state.SkipWithError("the document is not of the largest size");
    Viewer viewer{*document.image, *document.pc};
    for (auto _ : state) {
        // Without this reset only the first pass would cross the document; later ones would start
        // where the previous jump ended.
        document.image->set(field::top_line, int16_t{0});
        document.image->set(field::column_offset, int16_t{0});
        const LoopEntry entry = jump_to_marker(viewer, '9');
        benchmark::DoNotOptimize(entry);
    }
    if (document.image->get(field::top_line) != bench::largest_full_lines)
        state.SkipWithError("the marker was not found");
}

BENCHMARK(BM_FailedSearchOverTheLargestDocument)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarkerJumpAcrossTheLargestDocument)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace selfdoc
