// Image-file fixtures shared by the image tests.
#include "support/image_fixtures.h"

#include <algorithm>
#include <memory>

#include "image/stored_fields.h"
#include "layout/document_image.h"
#include "support/document.h"

namespace selfdoc::test {

// Builds input for the image tests, either through the real packer or by laying text and line
// table into an image by hand, and reads or patches 16-bit words in the resulting bytes. The
// reference text's size follows from its line lengths: 94 * 44 + 60 * 43 = 6,716 bytes with the
// line ends.
std::vector<uint8_t> reference_text() {
    // 6,716 - 154 * 2 = 6,408 characters: 94 lines of 42 and 60 lines of 41.
    std::vector<uint8_t> text;
    for (int line = 0; line < 154; ++line) {
        std::string content = " Line " + std::to_string(line + 1) + " of the reference document";
        content.resize(line < 94 ? 42 : 41, '.');
        text.insert(text.end(), content.begin(), content.end());
        text.push_back('\r');
        text.push_back('\n');
    }
    return text;
}


PackResult pack_text(std::string_view text) {
    PackOptions options;
    options.name = "NOTES.TXT";
    return pack_document(bytes_of(text), options);
}

std::vector<uint8_t> image_file_with(std::span<const uint8_t> text, std::span<const uint16_t> table) {
    auto image = std::make_unique<DocumentImage>();
    // The defaults go in first, so that the text, table and fields set below have the last word.
    write_stored_fields(*image, bytes_of("FIXTURE"));
    std::ranges::copy(text, image->all().begin() + field::text_address);
    // The table follows the text directly, two bytes an entry: after 10 bytes of text, entry 3
    // lies at text_address + 16.
    const auto table_address = static_cast<uint16_t>(field::text_address + text.size());
    for (size_t k = 0; k < table.size(); ++k) image->set_word(static_cast<uint16_t>(table_address + 2 * k), table[k]);
    image->set(field::text_length, static_cast<uint16_t>(text.size()));
    image->set(field::line_count, static_cast<int16_t>(table.size()));
    image->set(field::line_table_address, table_address);
    return image_file_bytes(*image);
}

uint16_t word_at(std::span<const uint8_t> file, size_t offset) {
    // Low byte first: 0x34, 0x12 reads as 0x1234. Both offset and offset + 1 must lie within the
    // file.
    return static_cast<uint16_t>(file[offset] | file[offset + 1] << 8);
}

void set_word_at(std::vector<uint8_t>& file, size_t offset, uint16_t value) {
    file[offset] = static_cast<uint8_t>(value);
    file[offset + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace selfdoc::test
