// A document's text without its markup: the markup read as the renderer reads it and taken out.
#include "host/document_text.h"

#include "render/markup_reading.h"
#include "text/text_encoding.h"

namespace selfdoc {

std::vector<std::string> document_text_lines(const DocumentImage& image) {
    const auto text = image.bytes(Block{field::text_address, image.get(field::text_length)});
    std::vector<std::string> lines;
    std::vector<uint8_t> line;  // the CP437 bytes the line shows
    for (size_t p = 0; p < text.size();) {
        const uint8_t b = text[p];
        if (b == tilde) {
            const TildeReading code = read_tilde(text, p);
            if (code.shows != 0) line.push_back(code.shows);
            p = code.end;
            continue;
        }
        ++p;
        if (b == carriage_return) {  // the row ends at its CR, as the renderer ends it
            while (p < text.size() && text[p] != line_feed) ++p;
            continue;
        }
        if (b != line_feed) {
            line.push_back(b);
            continue;
        }
        lines.push_back(utf8_from_cp437(line, ControlBytes::as_glyphs));
        line.clear();
    }
    return lines;
}

std::string document_text(const DocumentImage& image) {
    std::string out;
    for (const std::string& line : document_text_lines(image)) out += line + '\n';
    return out;
}

}  // namespace selfdoc
