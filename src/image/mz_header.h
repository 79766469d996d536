// The DOS MZ header of an image file: its fields, the values a COM-style image needs, and its writing.
#pragma once

#include <cstdint>
#include <span>

#include "layout/document_image.h"

namespace selfdoc::mz {

inline constexpr uint32_t header_bytes = 64;  // the header, then the image
inline constexpr uint32_t page_bytes = 512;

// File offsets of the header's words.
inline constexpr uint32_t signature_at = 0x00;
inline constexpr uint32_t last_page_bytes_at = 0x02;
inline constexpr uint32_t pages_at = 0x04;
inline constexpr uint32_t relocations_at = 0x06;
inline constexpr uint32_t header_paragraphs_at = 0x08;
inline constexpr uint32_t min_extra_paragraphs_at = 0x0A;
inline constexpr uint32_t max_extra_paragraphs_at = 0x0C;
inline constexpr uint32_t initial_ss_at = 0x0E;
inline constexpr uint32_t initial_sp_at = 0x10;
inline constexpr uint32_t initial_ip_at = 0x14;
inline constexpr uint32_t initial_cs_at = 0x16;
inline constexpr uint32_t relocation_table_at = 0x18;

// The values that make the loader run the image as a COM-style program in the segment of its PSP.
inline constexpr uint16_t header_paragraphs = header_bytes / 16;
inline constexpr uint16_t initial_cs = 0xFFF0;
inline constexpr uint16_t initial_ip = psp::image_start;
inline constexpr uint16_t initial_ss = 0xFFF0;
inline constexpr uint16_t initial_sp = 0xFFFE;
inline constexpr uint16_t max_extra_paragraphs = 0xFFFF;

// The image's fixed part: everything from load address 0100h up to the text.
inline constexpr uint32_t fields_bytes = field::text_address - psp::image_start;  // 1668h

// Image size for a text of `text_length` bytes and a LineTable of `line_count` entries.
constexpr uint32_t image_size(uint32_t text_length, uint32_t line_count) {
    return fields_bytes + text_length + 2 * line_count;
}

// Paragraphs beyond the image that make the program's memory a whole 64 KB segment.
constexpr uint16_t min_extra_paragraphs(uint32_t image_size) {
    return static_cast<uint16_t>((0x10000 - image_size) / 16);
}

// The file size that the page counts describe (a last-page count of 0 means a full last page).
constexpr uint32_t file_size_from_pages(uint16_t last_page_bytes, uint16_t pages) {
    if (last_page_bytes == 0) return uint32_t{pages} * page_bytes;
    return (uint32_t{pages} - 1) * page_bytes + last_page_bytes;
}

// Writes the 64-byte header of an image of `image_size` bytes (at most a segment) into `out`.
void write_header(std::span<uint8_t, header_bytes> out, uint32_t image_size);

}  // namespace selfdoc::mz
