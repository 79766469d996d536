// A document's text as it reads without its markup: one UTF-8 line for each line of the stored text.
#include "text/document_text.h"

#include <algorithm>

#include "text/cp437.h"

namespace selfdoc {
namespace {

constexpr uint8_t carriage_return = 0x0D;
constexpr uint8_t line_feed = 0x0A;
constexpr uint8_t tilde = '~';
constexpr size_t search_text_bound = 63;  // bytes the search command takes after its "{"

bool is_hex_digit(uint8_t byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'F') || (byte >= 'a' && byte <= 'f');
}

// One line's bytes (its line feed left out), read from `at` on.
class LineReader {
public:
    explicit LineReader(std::span<const uint8_t> line) : line_(line) {}

    std::string text() {
        while (at_ < line_.size() && line_[at_] != carriage_return) read_one();
        return out_;
    }

private:
    bool has(size_t offset) const { return at_ + offset < line_.size(); }
    uint8_t byte(size_t offset) const { return line_[at_ + offset]; }
    void show(uint8_t glyph_byte) { append_utf8(out_, cp437_glyph(glyph_byte)); }

    void read_one() {
        const uint8_t b = line_[at_++];
        if (b == tilde && has(0)) return read_code();
        show(b);
    }

    // After a "~": the byte that follows decides, as the renderer reads it.
    void read_code() {
        const uint8_t next = byte(0);
        if (next == tilde) {
            ++at_;
            show(tilde);
        } else if (next == '/') {
            ++at_;
            skip_command();
        } else if (next == '#') {
            at_ = std::min(at_ + 2, line_.size());
        } else if (is_hex_digit(next) && has(1) && is_hex_digit(byte(1))) {
            at_ += 2;
        } else if (next != '{' && !is_hex_digit(next)) {
            show(tilde);  // a tilde before any other byte shows; before "{" or a lone digit it is dropped
        }
    }

    // The command letter and what the command takes: a braced text for H, F and X, up to 63 bytes of
    // text for the search command "{", the letter alone for every other byte.
    void skip_command() {
        if (!has(0)) return;
        const uint8_t letter = line_[at_++];
        if (letter == '{') return skip_braced(search_text_bound);
        if (letter != 'H' && letter != 'F' && letter != 'X') return;
        if (!has(0)) return;
        if (line_[at_++] == '{') skip_braced(line_.size());
    }

    // A braced text: up to the first "}" or CR, which goes with it, taking at most `bound` bytes.
    void skip_braced(size_t bound) {
        for (size_t taken = 0; taken < bound && has(0); ++taken) {
            const uint8_t b = line_[at_++];
            if (b == '}' || b == carriage_return) return;
        }
    }

    std::span<const uint8_t> line_;
    size_t at_ = 0;
    std::string out_;
};

}  // namespace

std::vector<std::string> document_text_lines(std::span<const uint8_t> stored_text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < stored_text.size()) {
        size_t end = start;
        while (end < stored_text.size() && stored_text[end] != line_feed) ++end;
        lines.push_back(LineReader(stored_text.subspan(start, end - start)).text());
        start = end + 1;
    }
    return lines;
}

}  // namespace selfdoc
