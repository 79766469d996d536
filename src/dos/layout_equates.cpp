// Prints the stored layout as NASM equates (`NAME equ 0xADDR`, `NAME_width equ N`), so the 16-bit
// viewer and the C++ viewer read every field at the one address that src/layout/document_image.h gives it.
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "layout/document_image.h"

namespace {

using namespace selfdoc;

void print_row(std::string_view name, uint16_t address, uint16_t width) {
    std::printf("%.*s equ 0x%04X\n", static_cast<int>(name.size()), name.data(), address);
    std::printf("%.*s_width equ %u\n", static_cast<int>(name.size()), name.data(), width);
}

// Addresses the table does not hold: the work bytes both viewers share, the text and the prefix.
struct Extra {
    std::string_view name;
    uint16_t address;
    uint16_t width;
};

constexpr Extra extras[] = {
    {"tick_mask", field::tick_mask.address, field::tick_mask.width},
    {"repeat_guard", field::repeat_guard.address, field::repeat_guard.width},
    {"abandoned_drawings", field::abandoned_drawings.address, field::abandoned_drawings.width},
    {"text_address", field::text_address, 0},
    {"psp_environment_segment", psp::environment_segment.address, psp::environment_segment.width},
    {"psp_first_fcb", psp::first_fcb.address, psp::first_fcb.width},
    {"psp_second_fcb", psp::second_fcb.address, psp::second_fcb.width},
};

}  // namespace

int main() {
    std::puts("; The stored layout at its load addresses, generated from src/layout/document_image.h.");
    for (const LayoutRow& row : code_area_table) print_row(row.name, row.address, row.width);
    for (const LayoutRow& row : layout_table) print_row(row.name, row.address, row.width);
    for (const Extra& e : extras) print_row(e.name, e.address, e.width);
    return 0;
}
