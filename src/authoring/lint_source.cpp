// Reading what lint checks: an image's stored text, or a text file's lines as pack would store them.
#include "authoring/lint_source.h"

#include <string>

#include "host/native_image.h"
#include "image/image_reader.h"
#include "text/cp437.h"
#include "text/text_encoding.h"

namespace selfdoc {
namespace {

constexpr uint8_t tab = 0x09;
constexpr size_t tab_stop = 8;  // as pack and the viewer on the fly expand tabs by default

// One code point of text already checked as valid UTF-8, through the one strict decoder; a byte that
// would not decode still moves the reading on, so no input can stop it.
char32_t next_code_point(std::span<const uint8_t> in, size_t& pos) {
    if (const auto cp = decode_utf8(in, pos)) return *cp;
    return in[pos++];
}

// Builds the lines one character at a time as a text is stored on the fly (tabs expanded, characters
// CP437 lacks given their stand-ins), noting what pack would refuse or change.
class LineBuilder {
public:
    explicit LineBuilder(std::vector<LintFinding>& findings) : findings_(findings) {}

    void add_code_point(char32_t cp) {
        const auto byte = cp437_from_unicode(cp);
        if (byte && *byte != '\r' && *byte != '\n') return add_byte(*byte);
        if (!byte) note(Severity::error, "no-cp437", code_point_name(cp) + " has no CP437 character");
        else note(Severity::error, "line-end-glyph", code_point_name(cp) + " stands for a line-end byte");
        for (const char b : cp437_stand_in(cp)) line_.bytes.push_back({static_cast<uint8_t>(b), column_});
        ++column_;
    }
    void add_byte(uint8_t byte) {
        if (byte != tab) {
            line_.bytes.push_back({byte, column_++});
            return;
        }
        if (tabs_++ == 0) first_tab_ = column_;
        do line_.bytes.push_back({' ', column_});
        while (line_.bytes.size() % tab_stop != 0);
        ++column_;
    }
    void lone_carriage_return() {
        note(Severity::warning, "lone-cr",
             "a carriage return without a line feed: the viewer ends the line there, and pack refuses it");
        end_line();
    }
    void end_line() {
        note_tabs();
        source_.lines.push_back(std::move(line_));
        line_ = {static_cast<uint32_t>(source_.lines.size() + 1), {}};
        column_ = 1;
    }
    LintSource finish() {
        if (!line_.bytes.empty()) end_line();
        for (const SourceLine& line : source_.lines) {
            for (const SourceByte& b : line.bytes) source_.stored_text.push_back(b.byte);
            source_.stored_text.push_back('\r');
            source_.stored_text.push_back('\n');
        }
        return std::move(source_);
    }

private:
    void note(Severity severity, const char* kind, std::string message, uint32_t column = 0) {
        findings_.push_back({line_.number, column != 0 ? column : column_, severity, kind, std::move(message)});
    }
    // The tabs of a line in one finding, at the first of them.
    void note_tabs() {
        if (tabs_ == 0) return;
        const std::string count = tabs_ == 1 ? "a tab" : std::to_string(tabs_) + " tabs";
        note(Severity::warning, "tab",
             count + ": packing turns " + (tabs_ == 1 ? "it" : "each") + " into spaces up to the next tab stop",
             first_tab_);
        tabs_ = 0;
    }

    std::vector<LintFinding>& findings_;
    LintSource source_;
    SourceLine line_{1, {}};
    uint32_t column_ = 1;
    size_t tabs_ = 0;  // tabs on the line so far
    uint32_t first_tab_ = 0;
};

LintSource read_text(std::span<const uint8_t> in, std::vector<LintFinding>& findings) {
    // Decided once for the whole input: a single malformed sequence makes all of it count as plain
    // bytes, one column each. In valid UTF-8 a column is a code point: "é" moves on by one, not
    // two.
    const bool utf8 = is_valid_utf8(in);
    LineBuilder builder(findings);
    // A byte order mark is neither stored nor counted, so the first character behind it is at
    // column 1.
    size_t pos = utf8 && in.size() >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF ? 3 : 0;
    while (pos < in.size()) {
        if (in[pos] == '\n') {
            ++pos;
            builder.end_line();
        } else if (in[pos] == '\r') {
            ++pos;
            // The CR of a CR LF pair is dropped without a note, and finish() writes it back. In
            // "a\r\r\n" the first CR is the lone one.
            if (pos == in.size() || in[pos] != '\n') builder.lone_carriage_return();
        } else if (utf8) {
            builder.add_code_point(next_code_point(in, pos));
        } else {
            builder.add_byte(in[pos++]);
        }
    }
    return builder.finish();
}

// An image's stored text as lines; its bytes are its columns.
LintSource read_image_text(const DocumentImage& image) {
    LintSource source;
    const auto text = image.bytes(Block{field::text_address, image.get(field::text_length)});
    source.stored_text.assign(text.begin(), text.end());
    SourceLine line{1, {}};
    for (size_t i = 0; i < text.size(); ++i) {
        // Lines are held without their ends, so the CR is left out and the LF below closes the
        // line; stored_text above keeps both.
        if (text[i] == '\r') continue;
        if (text[i] != '\n') {
            // The size before the push is the byte's index, so the first byte gets column 1.
            line.bytes.push_back({text[i], static_cast<uint32_t>(line.bytes.size() + 1)});
            continue;
        }
        source.lines.push_back(std::move(line));
        line = {static_cast<uint32_t>(source.lines.size() + 1), {}};
    }
    return source;
}


}  // namespace

LintSource read_lint_source(std::span<const uint8_t> file, std::vector<LintFinding>& findings) {
    const ImageBytes carried = image_bytes_of(file, "");
    if (!carried.error.empty()) {
        findings.push_back({0, 0, Severity::error, "bad-image", "not a valid native executable" + carried.error});
        // An empty source lets lint_document go on without a special case: it has no lines and so
        // no commands to check.
        return {};
    }
    const auto image_file = carried.bytes;
    // The first two bytes choose the reading: with "MZ" the bytes must load as an image, and a
    // failure is an error and not a reason to try them as text.
    if (image_file.size() < 2 || image_file[0] != 'M' || image_file[1] != 'Z') return read_text(file, findings);
    const auto loaded = read_image_file(image_file, "");
    if (!loaded.image) {
        findings.push_back({0, 0, Severity::error, "bad-image", "not a valid image" + loaded.error});
        return {};
    }
    return read_image_text(*loaded.image);
}

}  // namespace selfdoc
