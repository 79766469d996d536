// The outputs of selfdoc play: the final screen as text, or everything as one JSON object.
#include <span>
#include <string>

#include "front/headless/player.h"
#include "text/cp437.h"
#include "text/json_text.h"

namespace selfdoc {

namespace {

// Each byte becomes one glyph, and a glyph may take several UTF-8 bytes, so the text can be longer
// than its input. A zero byte does not end it: the whole span is converted.
std::string cp437_text(std::span<const uint8_t> bytes) {
    std::string text;
    for (const uint8_t b : bytes) append_utf8(text, cp437_glyph(b));
    return text;
}

// Names and command tails are held as CP437 bytes in strings. They are viewed as unsigned here, so
// that codes from 80h up reach the glyph lookup as 128 to 255 and not as negative values.
std::string cp437_text(std::string_view bytes) {
    return cp437_text(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// An input field's contents: its buffer up to the first zero byte.
std::string field_text(const DocumentImage& image, InputFieldAt f) {
    std::span<const uint8_t> buffer = image.buffer(f);
    // The buffer's size bounds the search: a field with no zero byte gives its whole buffer, and
    // one that starts with zero gives an empty text. The bytes 61h 62h 00h 63h give "ab".
    size_t length = 0;
    while (length < buffer.size() && buffer[length] != 0) ++length;
    return cp437_text(buffer.first(length));
}

// The rows are UTF-8 already, so they need only JSON quoting, not another pass through cp437_text.
// The final screen and each frame share this form.
void append_screen(std::string& out, const ScreenText& screen) {
    out += '[';
    for (size_t row = 0; row < screen.size(); ++row) {
        if (row) out += ',';
        append_json_string(out, screen[row]);
    }
    out += ']';
}

// Each row: 80 attribute bytes as 160 lower-case hex digits.
void append_attributes(std::string& out, const PlayResult& result) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '[';
    for (int row = 0; row < screen_rows; ++row) {
        if (row) out += ',';
        out += '"';
        for (int column = 0; column < screen_columns; ++column) {
            const uint8_t a = result.attribute_at(row, column);
            // The high four bits come first: attribute 1Fh gives "1" and then "f". Hex digits need
            // no escaping, so the quotes are written by hand.
            out += hex[a >> 4];
            out += hex[a & 15];
        }
        out += '"';
    }
    out += ']';
}

// Pass `first` for the first member of an object, and also where the caller has written the
// separator itself; otherwise two commas would meet or one would follow the brace.
void append_number(std::string& out, std::string_view key, long long value, bool first = false) {
    if (!first) out += ',';
    append_json_string(out, key);
    out += ':';
    out += std::to_string(value);
}

// The comma is unconditional, so a member written here can never open an object; append_state
// starts with a number for that reason.
void append_text(std::string& out, std::string_view key, std::string_view utf8) {
    out += ',';
    append_json_string(out, key);
    out += ':';
    append_json_string(out, utf8);
}

void append_state(std::string& out, const DocumentImage& image) {
    out += '{';
    append_number(out, "top_line", image.get(field::top_line), true);
    append_number(out, "column_offset", image.get(field::column_offset));
    append_number(out, "text_attribute", image.get(field::text_attribute));
    append_number(out, "direct_video", image.get(field::direct_video));
    append_number(out, "hide_text", image.get(field::hide_text));
    append_number(out, "restricted_keys", image.get(field::restricted_keys));
    append_number(out, "quit_pending", image.get(field::quit_pending));
    append_number(out, "auto_scroll_request", image.get(field::auto_scroll_request));
    append_number(out, "pending_marker", image.get(field::pending_marker));
    append_number(out, "insert_mode", image.get(field::insert_mode));
    append_number(out, "tick_mask", image.get(field::tick_mask));
    append_number(out, "search_pattern_length", image.get(field::search_pattern_length));
    // The two lines are converted at full length, zero bytes included, while the three input
    // fields below stop at their first zero.
    append_text(out, "title_line", cp437_text(image.bytes(field::title_line)));
    append_text(out, "status_line", cp437_text(image.bytes(field::status_line)));
    append_text(out, "search_pattern", field_text(image, field::search_pattern));
    append_text(out, "file_name_field", field_text(image, field::file_name_field));
    append_text(out, "line_number_field", field_text(image, field::line_number_field));
    out += '}';
}

// The files and devices tried, each with its bytes and its error, then the count of those past the
// kept records when there were more.
void append_written(std::string& out, const PlayResult& result) {
    // No comma comes before the key: the caller separates this member from the one before it.
    out += "\"written\":[";
    for (size_t i = 0; i < result.written.size(); ++i) {
        if (i) out += ',';
        out += "{\"name\":";
        append_json_string(out, cp437_text(result.written[i].name));
        append_number(out, "bytes", result.written[i].bytes);
        // The error member is left out when empty, so its presence alone marks an entry that
        // failed.
        if (!result.written[i].error.empty()) {
            out += ",\"error\":";
            append_json_string(out, result.written[i].error);
        }
        out += '}';
    }
    out += ']';
    // The count is a member beside the array, not inside it, and is absent when zero.
    if (result.written_not_listed)
        append_number(out, "written_not_listed", static_cast<long long>(result.written_not_listed));
}

void append_commands(std::string& out, const PlayResult& result) {
    out += "\"commands\":[";
    for (size_t i = 0; i < result.commands.size(); ++i) {
        if (i) out += ',';
        append_json_string(out, cp437_text(result.commands[i]));
    }
    out += ']';
    // As with the written files, this count appears only when some commands were not kept.
    if (result.commands_not_listed)
        append_number(out, "commands_not_listed", static_cast<long long>(result.commands_not_listed));
}

}  // namespace

// Every row ends in a line feed, the last one too, and trailing spaces stay.
std::string play_text(const PlayResult& result) {
    std::string out;
    for (const std::string& line : result.screen) {
        out += line;
        out += '\n';
    }
    return out;
}

std::string play_json_head(const PlayResult& result) {
    std::string out = "{\"screen\":";
    append_screen(out, result.screen);
    out += ",\n\"attrs\":";
    append_attributes(out, result);
    out += ",\n\"cursor\":[" + std::to_string(result.cursor.row) + "," + std::to_string(result.cursor.column) + "]";
    out += ",\n\"frames\":[";
    return out;
}

// The index serves only to place the separator: a first frame numbered other than 0 would put a
// comma right after the opening bracket.
void append_json_frame(std::string& out, const ScreenText& frame, size_t index) {
    if (index) out += ",\n";
    append_screen(out, frame);
}

std::string play_json_tail(const PlayResult& result) {
    std::string out = "],\n\"end\":";
    append_json_string(out, result.end);
    out += ",\n";
    // The comma and line feed are already out, hence `first` here and for the ticks.
    append_number(out, "exit_code", result.exit_code, true);
    out += ",\n";
    append_number(out, "ticks", result.ticks, true);
    out += ",\n";
    append_written(out, result);
    out += ",\n";
    append_commands(out, result);
    out += ",\n\"state\":";
    // A result without an image, such as that of a key script that did not parse, still gets an
    // object for its state, though an empty one.
    if (result.image) append_state(out, *result.image);
    else out += "{}";
    out += "}\n";
    return out;
}

// With no frames kept the loop adds nothing, and head and tail meet as an empty array.
std::string play_json(const PlayResult& result) {
    std::string out = play_json_head(result);
    for (size_t i = 0; i < result.frames.size(); ++i) append_json_frame(out, result.frames[i], i);
    return out + play_json_tail(result);
}

}  // namespace selfdoc
