// The markup of each line read as the renderer reads it: codes, markers and commands with their places.
#include "authoring/lint_markup.h"

#include <string>
#include <string_view>
#include <utility>

#include "base/braced_text.h"
#include "base/screen_geometry.h"
#include "layout/document_image.h"
#include "render/markup_reading.h"

namespace selfdoc {
namespace {

// Columns count from 0, so the number shown is one more than the last column.
constexpr uint32_t shown_columns = last_column + 1;
constexpr size_t title_room = field::title_line.width;
constexpr size_t key_help_room = key_help_width;
constexpr size_t search_room = search_bound - 1;  // a longer text fills the bounded field and searches nothing
constexpr size_t command_room = longest_command_text;

bool is_hex(uint8_t b) { return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f'); }

// A space counts as unprintable here, since it could hardly be seen between quotes: it gives "byte
// 20h", and the letter Q gives 'Q' in quotes.
std::string shown(uint8_t letter) {
    if (letter >= 0x21 && letter < 0x7F) return std::string("'") + static_cast<char>(letter) + "'";
    static constexpr char hex[] = "0123456789ABCDEF";
    return std::string("byte ") + hex[letter >> 4] + hex[letter & 15] + "h";
}

// One line's reader: the position, the shown column, and where findings and places go.
class LineReader {
public:
    LineReader(const LintSource& source, size_t line, Markup& markup, std::vector<LintFinding>& findings)
        : line_(source.lines[line]), index_(line), markup_(markup), findings_(findings) {}

    // Bytes and shown columns are counted apart, because codes take bytes but no column: after
    // "~1FHi" the position is 5 and the column 2. Each branch of the tilde reading moves the
    // position on, which is what ends this loop.
    void read() {
        while (at_ < size()) {
            if (column_ >= shown_columns) return note_codes_past_the_edge();
            const uint8_t b = byte(at_);
            if (b != '~') {
                ++column_;
                ++at_;
            } else {
                read_tilde();
            }
        }
    }

private:
    size_t size() const { return line_.bytes.size(); }
    // Past its end a line reads as the CR that follows it in the stored text. A CR is no tilde,
    // brace or hex digit, so the look ahead by one or two bytes needs no bound of its own.
    uint8_t byte(size_t i) const { return i < size() ? line_.bytes[i].byte : uint8_t{'\r'}; }
    // The column comes from the source, since it need not equal the byte index. Past the end it is
    // one behind the last byte, which needs a line that is not empty; the callers hold this, as
    // they stand at or behind a tilde of the line.
    uint32_t column_of(size_t i) const { return i < size() ? line_.bytes[i].column : line_.bytes.back().column + 1; }

    void note(size_t i, std::string kind, std::string message) {
        findings_.push_back({line_.number, column_of(i), Severity::warning, std::move(kind), std::move(message)});
    }

    // The order of the tests matters: a doubled tilde is taken whole, so that its second half
    // cannot start a code. The position may end up behind the line's end, which the reading loop
    // takes as the end.
    void read_tilde() {
        const uint8_t next = byte(at_ + 1);
        if (next == '~') {
            // Two bytes show as one tilde, so the column moves by one only.
            at_ += 2;
            ++column_;
        } else if (next == '{') {
            // Only the tilde is dropped; the brace is read next as a plain byte and takes a
            // column.
            ++at_;
        } else if (next == '/') {
            read_command();
        } else if (next == '#') {
            // A marker needs a name byte on the same line; without one nothing is recorded.
            if (at_ + 2 < size()) markup_.markers.push_back({byte(at_ + 2), index_});
            at_ += 3;
        } else if (is_hex(next) && is_hex(byte(at_ + 2))) {
            // A whole colour code, the tilde and two hex digits, shows nothing and leaves the
            // column as it is.
            at_ += 3;
        } else if (is_hex(next)) {
            ++at_;  // a slip: noted with the others
        } else {
            // Before any other byte the tilde is plain text and shows itself.
            ++at_;
            ++column_;
        }
    }

    // Takes the tilde, the slash and the letter, then hands over to the reader of the letter's
    // braced text, if it has one. For a search the letter is the opening brace itself, so its text
    // starts at once, while H, F and X still look for a brace.
    void read_command() {
        const size_t tilde = at_;
        const uint8_t letter = byte(at_ + 2);
        at_ += 3;
        if (tilde + 2 >= size()) return;  // a slip: noted with the others
        // Recorded whether the letter is known or not; the checks that use this list pick the
        // letters they want.
        markup_.commands.push_back({letter, index_, tilde, column_of(tilde)});
        if (letter == 'H') return read_bar_text(tilde, "title", title_room, false);
        if (letter == 'F') return read_bar_text(tilde, "key-help text", key_help_room, true);
        if (letter == 'X') return read_command_text(tilde);
        if (letter == '{') return read_search_text(tilde);
    }

    // The braced text from at_ (its "{" already taken): its length, and whether a "}" ended it.
    std::pair<size_t, bool> braced_text(size_t limit = SIZE_MAX) {
        // The limit ends the reading inside the line, and what follows is then read as ordinary
        // text and codes. A closing brace right at the limit is still taken: with a limit of 3,
        // "abc}" gives length 3 and closed.
        const size_t first = at_;
        while (at_ < size() && byte(at_) != '}' && at_ - first < limit) ++at_;
        const size_t length = at_ - first;
        const bool closed = at_ < size() && byte(at_) == '}';
        if (closed) ++at_;
        return {length, closed};
    }

    void read_bar_text(size_t tilde, const char* what, size_t room, bool key_help) {
        if (byte(at_) != '{') {
            note(tilde, "no-brace",
                 std::string("no braced text: the ") + what + " becomes blank and the next byte is taken");
            // The byte after the letter is lost: in "~/Habc" the "a" is taken and "bc" shows.
            // Without this step the columns after it would be one too high.
            ++at_;
            return;
        }
        ++at_;
        // Kept because reading the braced text moves the position behind it.
        const size_t first = at_;
        const auto [length, closed] = braced_text();
        if (!closed) note(tilde, "unclosed-brace", "the braced text runs to the end of the line without \"}\"");
        if (length > room)
            note(tilde, "too-long",
                 std::string("the ") + what + " has " + std::to_string(length) + " bytes; " + std::to_string(room) +
                     " fit and the rest is dropped");
        if (key_help) {
            std::vector<uint8_t> text;
            for (size_t i = first; i < first + length; ++i) text.push_back(byte(i));
            markup_.key_help_texts.push_back(std::move(text));
        }
    }

    void read_command_text(size_t tilde) {
        // Noted for each X, even when its text has another fault that is noted below.
        note(tilde, "needs-comspec", "X runs its command only where COMSPEC is set");
        if (byte(at_) != '{') {
            note(tilde, "no-brace", "X without a braced text runs nothing");
            ++at_;
            return;
        }
        ++at_;
        const auto [length, closed] = braced_text();
        if (!closed) note(tilde, "unclosed-brace", "the braced text runs to the end of the line without \"}\"");
        if (length > command_room)
            note(tilde, "too-long", "the command has " + std::to_string(length) + " bytes; one over 123 is not run");
    }

    void read_search_text(size_t tilde) {
        // Reading one byte more than fits is enough to tell a text that is too long. Such a text
        // gets that finding alone; the missing brace is noted only for one that would have fitted.
        const auto [length, closed] = braced_text(search_room + 1);
        if (length > search_room) note(tilde, "too-long", "a search text of 63 bytes or more searches nothing");
        else if (!closed) note(tilde, "unclosed-brace", "the braced text runs to the end of the line without \"}\"");
    }

    // Behind the 80th shown column nothing is read: codes and commands there never act.
    void note_codes_past_the_edge() {
        // Notes only the first code behind the edge, so a long line gives one finding. A tilde as
        // the last byte has nothing after it to make a code, hence the bound.
        for (size_t i = at_; i + 1 < size(); ++i) {
            if (byte(i) != '~') continue;
            const uint8_t next = byte(i + 1);
            if (next == '~') {
                // Skips the second tilde of a pair: "~~/" shows a tilde and a slash and is no
                // command.
                ++i;
            } else if (next == '/' || next == '#' || is_hex(next)) {
                note(i, "past-column-80", "behind the 80th shown column: this code never acts");
                return;
            }
        }
    }

    const SourceLine& line_;
    size_t index_;
    Markup& markup_;
    std::vector<LintFinding>& findings_;
    size_t at_ = 0;
    uint32_t column_ = 0;
};

// What a slip of the markup does, for the author: the kind and the message.
std::pair<const char*, std::string> slip_kind_and_message(const SlipPlace& slip, uint8_t letter) {
    switch (slip.slip) {
    case MarkupSlip::no_command:
        // A length of 2 is the bare prefix "~/", with no letter that the message could show.
        if (slip.length == 2) return {"command-at-line-end", "the command prefix ends the line and does nothing"};
        return {"unknown-command", "unknown command " + shown(letter) + ": it does nothing"};
    case MarkupSlip::command_in_word:
        return {"command-in-word",
                "command " + shown(letter) + " right before a lower-case letter acts and does not show, as in a path"};
    case MarkupSlip::lost_tilde:
        return {"colour-code", "a colour code needs two hex digits: the ~ is dropped and the rest shows"};
    }
    return {"", ""};
}

// The slips of the whole text, each line read from its first byte as the renderer reads it: the same
// places make a text that is viewed on the fly read as plain text.
void note_markup_slips(const LintSource& source, std::vector<LintFinding>& findings) {
    const std::span<const uint8_t> text = source.stored_text;
    // Slips come in rising order, so the line is found by walking forward once and never back.
    // With lines of 5 and 8 bytes, line index 1 starts at offset 7 and the next at 17; a slip at
    // offset 9 is byte 2 of line index 1.
    size_t line = 0, line_start = 0;
    for (auto slip = next_markup_slip(text, 0); slip; slip = next_markup_slip(text, slip->end)) {
        // Each line is stored as its bytes and CR LF.
        while (slip->start >= line_start + source.lines[line].bytes.size() + 2)
            line_start += source.lines[line++].bytes.size() + 2;
        // The letter is the third byte of the slip, behind the tilde and the slash; 0 stands in
        // where the text ends before it.
        auto [kind, message] = slip_kind_and_message(*slip, slip->start + 2 < text.size() ? text[slip->start + 2] : 0);
        // The index holds only for a slip that starts on a byte of the line, not on its CR LF,
        // which the line's bytes leave out.
        const uint32_t column = source.lines[line].bytes[slip->start - line_start].column;
        findings.push_back({source.lines[line].number, column, Severity::warning, kind, std::move(message)});
    }
}

}  // namespace

// Reading the lines from first to last puts markers and commands in reading order, which the
// checks on hidden text and repeats depend on. The slips are added after all lines, so the
// findings are not in the order of their places when this returns; the caller sorts them.
Markup read_markup(const LintSource& source, std::vector<LintFinding>& findings) {
    Markup markup;
    for (size_t line = 0; line < source.lines.size(); ++line) LineReader(source, line, markup, findings).read();
    note_markup_slips(source, findings);
    return markup;
}

}  // namespace selfdoc
