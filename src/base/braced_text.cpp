// Finding the end of a braced text and copying it into a fixed field without passing the field's end.
#include "base/braced_text.h"

namespace selfdoc {
namespace {

bool ends_text(uint8_t b) { return b == close_brace || b == carriage_return; }

}  // namespace

BracedText scan_braced_text(const DocumentImage& image, uint16_t brace, uint16_t bound) {
    const uint16_t end = text_end(image);
    const auto first = static_cast<uint16_t>(brace + 1);
    uint16_t p = first;
    while (p < end && static_cast<uint16_t>(p - first) < bound && !ends_text(image.byte(p))) ++p;
    const auto length = static_cast<uint16_t>(p - first);
    // The scan stops at the text's end, at the bound or on a "}" or CR, and only the last passes
    // both tests. With bound 63 and 63 bytes before the "}", length is 63 and next stays on that
    // "}", unconsumed.
    const bool terminated = p < end && length < bound;
    return {first, length, static_cast<uint16_t>(terminated ? p + 1 : p)};
}

BracedArgument braced_argument(const DocumentImage& image, uint16_t brace, uint16_t bound) {
    if (brace >= text_end(image)) return {std::nullopt, brace};
    if (image.byte(brace) != open_brace) return {std::nullopt, static_cast<uint16_t>(brace + 1)};
    // The end check above matters here: with the "{" on the text's last byte, the scan starts
    // exactly at the end and yields length 0.
    const BracedText text = scan_braced_text(image, brace, bound);
    return {text, text.next};
}

uint16_t copy_braced_text(DocumentImage& image, const BracedText& text, uint16_t destination, uint16_t room) {
    // A cut copy leaves text.next alone, and no terminator or padding is written, so the count
    // tells where the copy ends.
    const uint16_t count = text.length < room ? text.length : room;
    for (uint16_t i = 0; i < count; ++i)
        image.set_byte(static_cast<uint16_t>(destination + i), image.byte(static_cast<uint16_t>(text.first + i)));
    return count;
}

}  // namespace selfdoc
