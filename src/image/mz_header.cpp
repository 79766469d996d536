// Writing the MZ header of a COM-style image: page counts, allocation, entry point and stack.
#include "image/mz_header.h"

#include <algorithm>

namespace selfdoc::mz {
namespace {

// Stores the low byte first, since MZ header words are little-endian: 0x1234 becomes 34h, then
// 12h.
void put_word(std::span<uint8_t, header_bytes> out, uint32_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

void write_header(std::span<uint8_t, header_bytes> out, uint32_t image_size) {
    const uint32_t file_size = header_bytes + image_size;
    // Words not set below, such as the relocation count, must stay 0: find_image_fault refuses an
    // image that has relocations.
    std::fill(out.begin(), out.end(), 0);
    out[0] = 'M';
    out[1] = 'Z';
    // The remainder and the rounded-up page count belong together: 1024 bytes give 0 and 2 pages,
    // 1025 bytes give 1 and 3.
    put_word(out, last_page_bytes_at, static_cast<uint16_t>(file_size % page_bytes));
    put_word(out, pages_at, static_cast<uint16_t>((file_size + page_bytes - 1) / page_bytes));
    put_word(out, header_paragraphs_at, header_paragraphs);
    put_word(out, min_extra_paragraphs_at, min_extra_paragraphs(image_size));
    put_word(out, max_extra_paragraphs_at, max_extra_paragraphs);
    put_word(out, initial_ss_at, initial_ss);
    put_word(out, initial_sp_at, initial_sp);
    put_word(out, initial_ip_at, initial_ip);
    put_word(out, initial_cs_at, initial_cs);
    put_word(out, relocation_table_at, static_cast<uint16_t>(header_bytes));
}

}  // namespace selfdoc::mz
