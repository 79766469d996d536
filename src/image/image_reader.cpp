// Validation of an MZ image file against the stored layout's invariants, and loading it into a segment.
#include "image/image_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "image/mz_header.h"
#include "platform/pc.h"

namespace selfdoc {
namespace {

using Fault = std::optional<std::string>;

// The file under validation. Every read names a file offset that a check before it has shown to exist.
struct ImageFile {
    std::span<const uint8_t> bytes;

    uint16_t word_at(uint32_t offset) const { return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8); }
    // A field of the image, by its load address.
    uint16_t field_word(uint16_t address) const { return word_at(address - psp::image_start + mz::header_bytes); }
    uint16_t text_length() const { return field_word(field::text_length.address); }
    uint16_t line_count() const { return field_word(field::line_count.address); }
    uint32_t image_bytes() const { return static_cast<uint32_t>(bytes.size()) - mz::header_bytes; }
    uint32_t text_offset() const { return mz::header_bytes + mz::fields_bytes; }
    // The text, once the sizes are checked.
    std::span<const uint8_t> text() const { return bytes.subspan(text_offset(), text_length()); }
    uint16_t line_table_entry(uint32_t k) const { return word_at(text_offset() + text_length() + 2 * k); }
};

std::string hex(uint32_t value) {
    char out[16];
    std::snprintf(out, sizeof out, "%04Xh", static_cast<unsigned>(value));
    return out;
}

std::string far_pointer(uint16_t segment, uint16_t offset) {
    char out[16];
    std::snprintf(out, sizeof out, "%04X:%04X", segment, offset);
    return out;
}

// Where a short file ends: inside the fields, the text or the LineTable.
std::string where_file_ends(const ImageFile& f) {
    if (f.bytes.size() < f.text_offset()) return "the fields";
    if (f.bytes.size() < f.text_offset() + f.text_length()) return "the text";
    return "the line table";
}

Fault check_signature_and_header_size(const ImageFile& f) {
    if (f.bytes.size() < 2 || f.bytes[0] != 'M' || f.bytes[1] != 'Z') return "not an image (no MZ signature)";
    if (f.bytes.size() < mz::header_bytes)
        return "file is truncated inside the MZ header: it needs 64 bytes, file has " + std::to_string(f.bytes.size());
    const uint16_t paragraphs = f.word_at(mz::header_paragraphs_at);
    if (paragraphs != mz::header_paragraphs)
        return "header size is " + std::to_string(paragraphs) + " paragraphs, not 4";
    return std::nullopt;
}

Fault check_page_counts(const ImageFile& f) {
    const uint16_t last = f.word_at(mz::last_page_bytes_at);
    const uint16_t pages = f.word_at(mz::pages_at);
    if (pages == 0 || last >= mz::page_bytes)
        return "impossible page counts: " + std::to_string(pages) + " pages, " + std::to_string(last) +
               " bytes in the last";
    const uint32_t said = mz::file_size_from_pages(last, pages);
    const std::string sizes = "header says " + std::to_string(said) + " bytes, file has " +
                              std::to_string(f.bytes.size());
    if (said > f.bytes.size()) return "file is truncated: " + sizes + " (it ends inside " + where_file_ends(f) + ")";
    if (said < f.bytes.size()) return "page counts do not match the file size: " + sizes;
    return std::nullopt;
}

Fault check_loader_values(const ImageFile& f) {
    const uint16_t relocations = f.word_at(mz::relocations_at);
    if (relocations != 0) return "has relocations (" + std::to_string(relocations) + " entries); an image has none";
    const uint16_t cs = f.word_at(mz::initial_cs_at), ip = f.word_at(mz::initial_ip_at);
    if (cs != mz::initial_cs || ip != mz::initial_ip)
        return "entry point CS:IP is " + far_pointer(cs, ip) + ", not " + far_pointer(mz::initial_cs, mz::initial_ip);
    const uint16_t ss = f.word_at(mz::initial_ss_at), sp = f.word_at(mz::initial_sp_at);
    if (ss != mz::initial_ss || sp != mz::initial_sp)
        return "stack SS:SP is " + far_pointer(ss, sp) + ", not " + far_pointer(mz::initial_ss, mz::initial_sp);
    return std::nullopt;
}

Fault check_sizes(const ImageFile& f) {
    if (f.image_bytes() < mz::fields_bytes)
        return "image is too short for its fields: " + std::to_string(f.image_bytes()) + " bytes, at least " +
               std::to_string(mz::fields_bytes);
    const uint32_t length = f.text_length(), count = f.line_count();
    const uint32_t expected = mz::image_size(length, count);
    if (expected != f.image_bytes())
        return "image has " + std::to_string(f.image_bytes()) + " bytes, but text_length " + std::to_string(length) +
               " and line_count " + std::to_string(count) + " make " + std::to_string(expected);
    if (length + 2 * count > max_text_and_table)
        return "text and line table take " + std::to_string(length + 2 * count) + " bytes; at most " +
               std::to_string(max_text_and_table) + " fit";
    const uint16_t min_extra = f.word_at(mz::min_extra_paragraphs_at);
    if (min_extra != mz::min_extra_paragraphs(expected))
        return "minimum extra paragraphs is " + std::to_string(min_extra) + ", not " +
               std::to_string(mz::min_extra_paragraphs(expected));
    const uint16_t table = f.field_word(field::line_table_address.address);
    if (table != field::text_address + length)
        return "line_table_address is " + hex(table) + ", not the end of the text " + hex(field::text_address + length);
    if (count == 0) return "line_count is 0; the line table needs at least one entry";
    return std::nullopt;
}

// Start-up sets the port from the video mode, yet a viewer may poll the stored one first: a port that
// is neither adapter's never shows a retrace, and direct output would wait for it for ever.
Fault check_crt_status_port(const ImageFile& f) {
    const uint16_t port = f.field_word(field::crt_status_port.address);
    if (port == mono_crt_status_port || port == colour_crt_status_port) return std::nullopt;
    return "crt_status_port is " + hex(port) + ", not " + hex(mono_crt_status_port) + " or " +
           hex(colour_crt_status_port);
}

// How far the walk over the line table has come in the text: the offset after the last LF found, and
// how many LFs it has found.
struct LineWalk {
    uint32_t from = 0;
    uint32_t line_feeds = 0;
};

// Entry k must be the address after the k-th LF; the walk stands after LF k-1.
Fault check_entry(const ImageFile& f, uint32_t k, LineWalk& walk) {
    const uint32_t length = f.text_length();
    const uint16_t entry = f.line_table_entry(k);
    const auto name = [k] { return "line table entry " + std::to_string(k); };
    if (entry < field::text_address) return name() + " points before the text";
    if (entry > field::text_address + length) return name() + " points past the text";
    const auto text = f.text();
    const void* found = std::memchr(text.data() + walk.from, '\n', length - walk.from);
    const uint32_t lf = found ? static_cast<uint32_t>(static_cast<const uint8_t*>(found) - text.data()) : length;
    if (lf == length) return std::nullopt;  // fewer LFs than entries: counted after the walk
    const uint32_t expected = field::text_address + lf + 1;
    walk.from = lf + 1;
    ++walk.line_feeds;
    if (entry == expected) return std::nullopt;
    if (entry == field::text_address || text[entry - field::text_address - 1u] != '\n')
        return name() + " does not follow a line feed";
    return name() + " is " + hex(entry) + ", not the byte after line feed " + std::to_string(k) + " (" + hex(expected) +
           ")";
}

// How many times `byte` occurs in `text`, by memchr's scan rather than a byte at a time.
uint32_t count_of(std::span<const uint8_t> text, uint8_t byte) {
    uint32_t count = 0;
    const uint8_t* at = text.data();
    const uint8_t* const end = at + text.size();
    while (const void* found = std::memchr(at, byte, static_cast<size_t>(end - at))) {
        ++count;
        at = static_cast<const uint8_t*>(found) + 1;
    }
    return count;
}

Fault check_line_table(const ImageFile& f) {
    const uint16_t first = f.line_table_entry(0);
    if (first != field::text_address)
        return "line table entry 0 is " + hex(first) + ", not the text start " + hex(field::text_address);
    LineWalk walk;
    for (uint32_t k = 1; k < f.line_count(); ++k)
        if (auto fault = check_entry(f, k, walk)) return fault;
    // The walk found the LFs in order up to where it stands; any others lie after it.
    const uint32_t line_feeds = walk.line_feeds + count_of(f.text().subspan(walk.from), '\n');
    if (line_feeds + 1 != f.line_count())
        return "line table has " + std::to_string(f.line_count()) + " entries for " + std::to_string(line_feeds) +
               " line feeds; it needs one entry more than line feeds";
    const uint16_t last = f.line_table_entry(f.line_count() - 1u);
    const uint32_t end = field::text_address + f.text_length();
    if (last != end)
        return "last line table entry is " + hex(last) + ", not the end of the text " + hex(end) +
               " (the text does not end with a line end)";
    return std::nullopt;
}

// With the LineTable checked, entry k is the byte after LF k: the text's line ends are sound when
// each of those LFs follows a CR and there are no other CRs.
bool line_ends_are_pairs(const ImageFile& f) {
    const auto text = f.text();
    for (uint32_t k = 1; k < f.line_count(); ++k) {
        const uint32_t lf = f.line_table_entry(k) - field::text_address - 1u;
        if (lf == 0 || text[lf - 1] != '\r') return false;
    }
    return count_of(text, '\r') + 1 == f.line_count();
}

Fault check_line_ends(const ImageFile& f) {
    if (line_ends_are_pairs(f)) return std::nullopt;
    const auto text = f.text();
    uint32_t line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        const bool next_is_lf = i + 1 < text.size() && text[i + 1] == '\n';
        const bool prev_is_cr = i > 0 && text[i - 1] == '\r';
        if (text[i] == '\r' && !next_is_lf)
            return "line " + std::to_string(line) + ": a carriage return without a line feed";
        if (text[i] == '\n' && !prev_is_cr)
            return "line " + std::to_string(line) + ": a line feed without a carriage return";
        line += text[i] == '\n';
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> find_image_fault(std::span<const uint8_t> file) {
    const ImageFile f{file};
    for (auto check : {check_signature_and_header_size, check_page_counts, check_loader_values, check_sizes,
                       check_crt_status_port, check_line_table, check_line_ends})
        if (auto fault = check(f)) return fault;
    return std::nullopt;
}

std::unique_ptr<DocumentImage> copy_image_bytes(std::span<const uint8_t> file) {
    auto image = std::make_unique<DocumentImage>();
    if (file.size() <= mz::header_bytes) return image;
    const size_t room = DocumentImage::size - psp::image_start;
    const auto part = file.subspan(mz::header_bytes, std::min(file.size() - mz::header_bytes, room));
    std::copy(part.begin(), part.end(), image->all().begin() + psp::image_start);
    return image;
}

LoadedDocument read_image_file(std::span<const uint8_t> file, std::string_view name) {
    if (auto fault = find_image_fault(file)) return {nullptr, std::string(name) + ": " + *fault};
    return {copy_image_bytes(file), {}};
}

}  // namespace selfdoc
