// Test documents built in memory with the stored field values.
#include "support/document.h"

#include <string>
#include <vector>

#include "image/stored_fields.h"

namespace selfdoc::test {

// Builds test documents in memory from plain text. make_document turns each \n into CR LF, ends an
// unfinished last line, and writes the stored fields with the title before the text and its line
// table. The line-numbered builders reach it through numbered_text, while stored_text reads an
// image's text back with its CR LF ends still in place.
std::unique_ptr<DocumentImage> make_document(std::string_view text, std::string_view title) {
    std::vector<uint8_t> bytes;
    for (char c : text) {
        if (c == '\n') bytes.push_back('\r');
        bytes.push_back(static_cast<uint8_t>(c));
    }
    if (!bytes.empty() && bytes.back() != '\n') {
        bytes.push_back('\r');
        bytes.push_back('\n');
    }
    auto image = std::make_unique<DocumentImage>();
    const std::vector<uint8_t> title_bytes(title.begin(), title.end());
    write_stored_fields(*image, title_bytes);
    write_text_and_line_table(*image, bytes);
    return image;
}

std::unique_ptr<DocumentImage> numbered_document(int lines) { return lines_with(lines, {}); }

std::string numbered_text(int lines, const std::map<int, std::string>& replaced) {
    std::string text;
    for (int k = 0; k < lines; ++k) {
        // Keys count from 0, so with lines = 3 only keys 0 to 2 have an effect; others are
        // ignored.
        const auto found = replaced.find(k);
        text += (found != replaced.end() ? found->second : "Line " + std::to_string(k)) + "\n";
    }
    return text;
}

std::unique_ptr<DocumentImage> lines_with(int lines, const std::map<int, std::string>& replaced) {
    return make_document(numbered_text(lines, replaced));
}

std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

std::string stored_text(const DocumentImage& image) {
    const auto text = image.bytes(Block{field::text_address, image.get(field::text_length)});
    return {text.begin(), text.end()};
}

}  // namespace selfdoc::test
