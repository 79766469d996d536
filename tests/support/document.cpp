// Test documents built in memory with the stored field values.
#include "support/document.h"

#include <string>
#include <vector>

#include "image/stored_fields.h"

namespace selfdoc::test {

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

std::unique_ptr<DocumentImage> numbered_document(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "Line " + std::to_string(i) + "\n";
    return make_document(text);
}

}  // namespace selfdoc::test
