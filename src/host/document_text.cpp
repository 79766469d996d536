// A document's text as a pager writes it: the markup read as the renderer reads it and taken out.
#include "host/document_text.h"

#include <vector>

#include "render/markup_reading.h"
#include "text/text_encoding.h"

namespace selfdoc {

std::string document_text(const DocumentImage& image) {
    const auto text = image.bytes(Block{field::text_address, image.get(field::text_length)});
    std::string out;
    out.reserve(text.size() + text.size() / 2);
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
        if (b == carriage_return) continue;  // every line ends in CR LF: the LF ends it here
        if (b != line_feed) {
            line.push_back(b);
            continue;
        }
        out += utf8_from_cp437(line, ControlBytes::as_glyphs);
        out += '\n';
        line.clear();
    }
    return out;
}

}  // namespace selfdoc
