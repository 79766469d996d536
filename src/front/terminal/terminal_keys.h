// Key decoding: bytes from the terminal into PC keys (scan code and character), by table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc.h"

namespace selfdoc {

// A byte sequence that a terminal sends for one key, and the PC key it stands for.
struct KeySequence {
    std::string sequence;
    KeyPress key;
};

// The terminfo key strings of the current terminal (kf1..kf10, kcuu1, khome, ...), as far as it has them.
// Needs load_terminfo() to have run; only strings that start with Esc are kept.
std::vector<KeySequence> terminfo_key_sequences();

// Turns terminal input into PC keys. Bytes are fed as they arrive; complete keys are taken one by one.
// A lone Esc, or a sequence cut short, stays pending until more bytes come or the caller calls expire().
class KeyDecoder {
public:
    explicit KeyDecoder(std::vector<KeySequence> terminal_sequences = {});

    void feed(std::string_view bytes);
    // The next complete key, if the bytes received so far hold one. Unknown sequences are dropped whole.
    std::optional<KeyPress> next();
    // True while the bytes received end in an unfinished sequence (a lone Esc included).
    bool pending() const { return !buffer_.empty(); }
    // No more bytes came in time: a lone Esc becomes the Esc key, an unfinished sequence is dropped.
    std::optional<KeyPress> expire();

private:
    // overlong_*: a sequence past the longest kept, cut among its parameter or its intermediate bytes;
    // what is taken is dropped, and the rest of the sequence is dropped as it comes.
    enum class Match : uint8_t { key, dropped, incomplete, overlong_parameters, overlong_intermediates };
    enum class Skipping : uint8_t { none, parameters, intermediates };
    struct Step {
        Match match;
        size_t length = 0;  // bytes taken
        KeyPress key{};
        uint8_t repeat = 1;  // the key this many times (a wheel notch is several arrows)
    };

    Step decode() const;
    Step decode_escape() const;
    Step decode_terminal_sequence() const;
    static Step alt_key(char second);
    static Step control_sequence(std::string_view bytes);
    static std::optional<KeyPress> sequence_key(char introducer, char final, std::array<int, 2> parameters);
    static Step mouse_report(std::string_view bytes, size_t length);

    void skip_rest_of_overlong_sequence();

    // The first bytes of a string, lowest first, and a mask of as many of the four as it has.
    struct Head {
        uint32_t bytes;
        uint32_t mask;
    };
    static Head head_of(std::string_view bytes);

    std::vector<KeySequence> terminal_sequences_;
    std::vector<Head> heads_;  // of each string of terminal_sequences_
    std::string buffer_;
    KeyPress repeated_{};  // a key still owed by a step with repeat > 1
    uint8_t repeats_left_ = 0;
    Skipping skipping_ = Skipping::none;  // inside an overlong sequence, until its final byte
};

// On a plain text a pager's keys, as the PC keys they stand for: q quits, Space and b page on and back, / finds
// (F), g and G go to the first and the last page, Enter and j a line on, k a line back. Space pages only
// where `space_pages`: while the page scrolls by itself it pauses, as the viewer has it. n stays the
// viewer's N (go to line). Nothing for any other key.
std::optional<KeyPress> pager_key(KeyPress typed, bool space_pages);

// Up or Down arrows one notch of the mouse wheel moves, as pagers scroll.
inline constexpr uint8_t wheel_notch_lines = 3;

// Time after a lone Esc byte before it counts as the Esc key, in milliseconds.
inline constexpr int escape_pause_ms = 25;

}  // namespace selfdoc
