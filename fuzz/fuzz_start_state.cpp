// Fuzzes the viewer's start: any video mode, the stored flags and requests, then any stored field varied,
// a fuzzed document and keys.
#include <string_view>

#include "fuzz_document.h"

namespace {

constexpr uint8_t video_modes[] = {3, 7, 2, 0x83};  // the last is refused
constexpr uint8_t scroll_requests[] = {selfdoc::scroll_request::none, selfdoc::scroll_request::forward,
                                       selfdoc::scroll_request::backward, selfdoc::scroll_request::to_top};

// Two bytes of settings: the mode, the output mode, the stored flags and requests, a stored pattern.
void apply_settings(selfdoc::DocumentImage& image, uint8_t first, uint8_t second) {
    using namespace selfdoc;
    image.set(field::direct_video, static_cast<uint8_t>((first >> 2) & 1));
    image.set(field::restricted_keys, static_cast<uint8_t>((first >> 3) & 1));
    image.set(field::hide_text, static_cast<uint8_t>(first & 0x10 ? 0xFF : 0));
    image.set(field::pending_search, static_cast<uint8_t>((first >> 5) & 1));
    image.set(field::auto_scroll_request, scroll_requests[first >> 6]);
    if (second & 0x10) image.set(field::pending_marker, static_cast<uint8_t>('0' + (second & 0x0F) % 10));
    if (second & 0x20) image.set(field::quit_pending, uint8_t{0xFF});
    if (second & 0x40) image.set(field::text_attribute, static_cast<uint8_t>(second * 37));
    if (second & 0x80) {
        constexpr std::string_view pattern = "LINE";
        for (size_t i = 0; i < pattern.size(); ++i)
            image.buffer(field::search_pattern)[i] = static_cast<uint8_t>(pattern[i]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    selfdoc::fuzzing::enter_scratch_folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const auto fields = selfdoc::fuzzing::split_field_edits({reinterpret_cast<const char*>(data) + 2, size - 2});
    const auto input = selfdoc::fuzzing::split_input(fields.rest);
    auto document = selfdoc::fuzzing::document_from(input.text);
    apply_settings(*document, data[0], data[1]);
    selfdoc::fuzzing::apply_field_edits(*document, fields.edits);
    if (!selfdoc::fuzzing::runnable(*document)) return 0;
    selfdoc::fuzzing::check_run(selfdoc::invariants::run_checked(*document, input.keys, selfdoc::fuzzing::tick_budget,
                                                                 video_modes[data[0] & 3]));
    return 0;
}
