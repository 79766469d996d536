// Fuzzes the whole viewer: a fuzzed document played headless with fuzzed keys, every invariant checked at every key.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "image/stored_fields.h"
#include "soak/checked_run.h"

namespace {

constexpr uint32_t tick_budget = 2000;

// The text up to the input's last NUL as a document: LF ends a line, CR is dropped, and lines that
// would not fit in an image are left off.
std::unique_ptr<selfdoc::DocumentImage> document_from(std::string_view text) {
    std::vector<uint8_t> stored;
    uint32_t lines = 0;
    size_t line_start = 0;
    for (const char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            stored.push_back('\r');
            stored.push_back('\n');
            ++lines;
            if (stored.size() + 2 * (lines + 1) > selfdoc::max_text_and_table) {
                stored.resize(line_start);
                break;
            }
            line_start = stored.size();
            continue;
        }
        stored.push_back(static_cast<uint8_t>(c));
    }
    stored.resize(line_start);  // an unfinished last line is dropped
    auto image = std::make_unique<selfdoc::DocumentImage>();
    constexpr std::string_view title = "FUZZED DOCUMENT";
    selfdoc::write_stored_fields(*image, {reinterpret_cast<const uint8_t*>(title.data()), title.size()});
    selfdoc::write_text_and_line_table(*image, stored);
    return image;
}

}  // namespace

// Files the viewer writes land in a scratch folder of their own.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/selfdoc-fuzz-viewer-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.rfind('\0');
    const std::string_view text = split == std::string_view::npos ? input : input.substr(0, split);
    const std::string_view keys = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);
    const auto document = document_from(text);
    const auto run = selfdoc::invariants::run_checked(*document, keys, tick_budget);
    if (!run.fault.empty()) {
        std::fprintf(stderr, "fuzz_viewer: %s\n", run.fault.c_str());
        std::abort();
    }
    if (!run.end.empty() && run.end != "exit" && run.end != "blocked" && run.end != "ticks") {
        std::fprintf(stderr, "fuzz_viewer: the run ended as '%s'\n", run.end.c_str());
        std::abort();
    }
    return 0;
}
