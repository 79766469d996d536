// Building the info report: the title without its padding, sizes, LineTable, attribute and flags.
#include "image/image_info.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "image/dos_viewer.h"
#include "image/image_reader.h"
#include "image/mz_header.h"
#include "image/named_byte_field.h"
#include "text/text_encoding.h"

namespace selfdoc {
namespace {

// The flag bytes the report shows, in its order.
constexpr NamedByteField flag_fields[] = {
    byte_field_named("direct_video"),   byte_field_named("restricted_keys"), byte_field_named("hide_text"),
    byte_field_named("pending_marker"), byte_field_named("pending_search"),  byte_field_named("auto_scroll_request"),
    byte_field_named("quit_pending"),
};

std::string hex_byte(uint8_t value) {
    char out[8];
    std::snprintf(out, sizeof out, "%02Xh", value);
    return out;
}

// The title without the NUL padding around it, CP437 shown as Unicode.
std::string title_text(const DocumentImage& image) {
    // Only NULs are cut from the two ends, so spaces that pad the title stay in the report;
    // document_title strips both.
    const auto title = image.bytes(field::title_line);
    const auto first = std::find_if(title.begin(), title.end(), [](uint8_t b) { return b != 0; });
    // The walk back stops at `first`, so a title field of nothing but NULs gives an empty range
    // and an empty title.
    auto last = title.end();
    while (last != first && *(last - 1) == 0) --last;
    return utf8_from_cp437({first, last}, ControlBytes::as_glyphs);
}

std::string sizes_text(const DocumentImage& image) {
    // The table holds the text start and then the address after each line feed, so it has one
    // entry more than there are lines: 4 entries are reported as 3 lines. An invalid file can
    // store 0 here, and the guard below keeps that from showing as -1.
    const uint16_t entries = image.word(field::line_count.address);
    char table[24];
    std::snprintf(table, sizeof table, "%04Xh", image.get(field::line_table_address));
    return "text length: " + std::to_string(image.get(field::text_length)) + " bytes\n" +
           "lines: " + std::to_string(entries > 0 ? entries - 1 : 0) + "\n" + "line table: " + std::to_string(entries) +
           " entries at " + table + "\n";
}

std::string flags_text(const DocumentImage& image) {
    std::string out = "text attribute: " + hex_byte(image.get(field::text_attribute)) + "\nflags:";
    for (const auto& flag : flag_fields) out += " " + std::string(flag.name) + "=" + hex_byte(image.get(flag.field));
    return out + "\n";
}

// Which code the image carries in its code areas; selfdoc itself never runs it.
std::string code_text(const DocumentImage& image) {
    switch (carried_code(image)) {
    case CarriedCode::this_viewer:
        // The dereference holds because carried_code answers this_viewer only when
        // dos_viewer_version returned a value for the same image.
        return "code: selfdoc DOS viewer, version " + std::to_string(*dos_viewer_version(image)) + "\n";
    case CarriedCode::other: return "code: other (not the selfdoc DOS viewer)\n";
    case CarriedCode::none: break;
    }
    return "code: none\n";
}

// A segment with nothing but the viewer this selfdoc lays into images.
const DocumentImage* laid_viewer_image() {
    // Built on the first call and kept until the program ends; the static owns the image, so
    // callers must not free the pointer they get.
    static const auto image = [] {
        auto laid = std::make_unique<DocumentImage>();
        lay_dos_viewer(*laid);
        return laid;
    }();
    return image.get();
}

// True when the file holds the image bytes up to the end of the field at [address, address + width).
bool holds(std::span<const uint8_t> file, uint32_t address, uint32_t width) {
    // Load addresses count from 0100h and the file puts a 64-byte header before that point. A
    // one-byte field at 0200h therefore needs 40h + 200h + 1 - 100h = 141h, or 321 bytes.
    return file.size() >= mz::header_bytes + address + width - psp::image_start;
}

}  // namespace

ImageInfo describe_image_file(std::span<const uint8_t> file, std::string_view name) {
    ImageInfo info{"file: " + std::string(name) + "\nfile size: " + std::to_string(file.size()) + " bytes\n",
                   find_image_fault(file)};
    // The size test must come first, since the file may be empty. Without the signature the report
    // has only the name, the size and the verdict.
    const bool mz = file.size() >= 2 && file[0] == 'M' && file[1] == 'Z';
    const auto image = copy_image_bytes(file);
    if (mz && holds(file, field::title_line.address, field::title_line.width))
        info.report += "title: " + title_text(*image) + "\n";
    if (mz && holds(file, field::line_table_address.address, 2)) info.report += sizes_text(*image);
    if (mz && holds(file, field::text_attribute.address, 1)) info.report += flags_text(*image);
    // The run command is the last code area in address order, so a file that reaches its end holds
    // every area that carried_code looks at.
    if (mz && holds(file, field::run_command_code.address, field::run_command_code.width))
        info.report += code_text(*image);
    info.report += info.fault ? "valid: no: " + *info.fault + "\n" : "valid: yes\n";
    return info;
}

std::string describe_code_areas(std::span<const uint8_t> file) {
    const auto image = copy_image_bytes(file);
    // Both sides are optionals: a file without the viewer's tag gives nullopt, which equals no
    // version number. The used counts are measured on the built-in viewer, not on the file, so
    // they apply only when the versions match.
    const auto ours = dos_viewer_version(*image) == dos_viewer_version(*laid_viewer_image());
    std::string out = "area           start   end    size   used\n";
    char line[80];
    for (const CodeArea& area : dos_viewer_areas()) {
        const std::string used = ours ? std::to_string(area.used) : "-";
        // The name is a string_view, which need not end in a NUL, so it is copied into a string
        // for %s.
        std::snprintf(line, sizeof line, "%-14s %04Xh   %04Xh  %5u  %5s\n", std::string(area.name).c_str(), area.start,
                      area.end, area.size(), used.c_str());
        out += line;
    }
    return out;
}

std::string document_title(const DocumentImage& image) {
    // Looks at the first 80 bytes of the field only, and trims NULs and spaces in any mix from
    // both ends; a title of blanks alone comes out empty.
    const auto title = image.bytes(field::title_line).first(80);
    auto first = title.begin();
    auto last = title.end();
    const auto blank = [](uint8_t b) { return b == 0 || b == ' '; };
    while (first != last && blank(*first)) ++first;
    while (last != first && blank(*(last - 1))) --last;
    return utf8_from_cp437({first, last}, ControlBytes::as_glyphs);
}

}  // namespace selfdoc
