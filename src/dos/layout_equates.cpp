// Prints the tables of src/layout/ as NASM equates, so that the 16-bit viewer and the C++ viewer read
// every field at the one address the C++ tables give it and use the same keys, attributes and stack:
// `layout` prints the stored layout (`NAME equ 0xADDR`, `NAME_width equ N`), `constants` the PC's
// constants (`scan_KEY`, `char_KEY`, `NAME equ 0xVALUE`).
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "layout/document_image.h"
#include "layout/pc_constants.h"

namespace {

using namespace selfdoc;

void print_equate(std::string_view name, std::string_view value) {
    std::printf("%.*s equ %.*s\n", static_cast<int>(name.size()), name.data(), static_cast<int>(value.size()),
                value.data());
}

std::string hex(unsigned value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

void print_rows(const auto& table) {
    for (const LayoutRow& row : table) {
        print_equate(row.name, hex(row.address, 4));
        print_equate(std::string(row.name) + "_width", std::to_string(row.width));
    }
}

// "Shift-F1" as an assembler name: shift_f1.
std::string assembler_name(std::string_view key_name) {
    std::string name;
    for (const char c : key_name)
        name += c == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

void print_layout() {
    std::puts("; The stored layout at its load addresses, generated from src/layout/document_image.h.");
    print_rows(code_area_table);
    print_rows(layout_table);
    print_rows(work_byte_table);
    print_rows(segment_place_table);
}

void print_constants() {
    std::puts("; The PC's keys and the viewers' constants, generated from src/layout/pc_constants.h.");
    for (const PcKey& key : pc_key_table) {
        print_equate("scan_" + assembler_name(key.name), hex(key.scan, 2));
        if (key.character != 0) print_equate("char_" + assembler_name(key.name), hex(key.character, 2));
    }
    for (const NamedConstant& c : pc_constant_table) print_equate(c.name, hex(c.value, 4));
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view what = argc == 2 ? argv[1] : "";
    if (what == "layout") print_layout();
    else if (what == "constants") print_constants();
    else {
        std::fputs("usage: selfdoc_layout_equates layout|constants\n", stderr);
        return 1;
    }
    return 0;
}
