// Key decoding: bytes from the terminal into PC keys (scan code and character), by table.
#include "front/terminal/terminal_keys.h"

#include <algorithm>
#include <array>

#include "front/terminal/terminal_info.h"
#include "layout/pc_constants.h"
#include "text/cp437.h"
#include "text/text_encoding.h"

namespace selfdoc {
namespace {

constexpr uint8_t esc = 0x1B;
constexpr size_t longest_sequence = 32;  // a longer unfinished sequence is dropped

// US keyboard scan codes of the ASCII characters; 0 for none. Shifted characters share their key's code.
constexpr std::array<uint8_t, 128> ascii_scan_codes = [] {
    std::array<uint8_t, 128> t{};
    for (size_t c = 0; c < t.size(); ++c) t[c] = layout::typing_scan(static_cast<char>(c));
    t[' '] = pc_key::space.scan;
    return t;
}();

// Control bytes that are keys of their own rather than Ctrl with a letter.
struct ControlKey {
    uint8_t byte;
    KeyPress key;
};
// clang-format off
constexpr ControlKey control_keys[] = {
    {0x08, pressed(pc_key::bksp)}, {0x7F, pressed(pc_key::bksp)},  // Backspace, from either byte
    {0x09, pressed(pc_key::tab)}, {0x0D, pressed(pc_key::enter)},
    {0x1C, {layout::typing_scan('\\'), 0x1C}}, {0x1D, {layout::typing_scan(']'), 0x1D}},  // Ctrl+\ and Ctrl+]
    {0x1E, {layout::typing_scan('6'), 0x1E}}, {0x1F, {layout::typing_scan('-'), 0x1F}},   // Ctrl+^ and Ctrl+_
};
// clang-format on

// The keys that terminals send as sequences, with the PC scan codes plain, with Shift, Ctrl and Alt.
// clang-format off
enum class NamedKey : uint8_t { f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
                                up, down, left, right, home, end, page_up, page_down, insert, del, none };
// clang-format on
struct NamedScans {
    uint8_t plain, shift, ctrl, alt;
};
constexpr uint8_t scan_of(std::string_view name) { return layout::key_named(name).scan; }
// clang-format off
constexpr NamedScans named_scans[] = {
    {scan_of("F1"), scan_of("Shift-F1"), 0x5E, 0x68},   {scan_of("F2"), scan_of("Shift-F2"), 0x5F, 0x69},
    {scan_of("F3"), scan_of("Shift-F3"), 0x60, 0x6A},   {scan_of("F4"), scan_of("Shift-F4"), 0x61, 0x6B},
    {scan_of("F5"), scan_of("Shift-F5"), 0x62, 0x6C},   {scan_of("F6"), scan_of("Shift-F6"), 0x63, 0x6D},
    {scan_of("F7"), scan_of("Shift-F7"), 0x64, 0x6E},   {scan_of("F8"), scan_of("Shift-F8"), 0x65, 0x6F},
    {scan_of("F9"), scan_of("Shift-F9"), 0x66, 0x70},   {scan_of("F10"), scan_of("Shift-F10"), 0x67, 0x71},
    {0x85, 0x87, 0x89, 0x8B},                           {0x86, 0x88, 0x8A, 0x8C},  // F11, F12
    {scan_of("Up"), scan_of("Up"), 0x8D, 0x98},         {scan_of("Down"), scan_of("Down"), 0x91, 0xA0},
    {scan_of("Left"), scan_of("Left"), 0x73, 0x9B},     {scan_of("Right"), scan_of("Right"), 0x74, 0x9D},
    {scan_of("Home"), scan_of("Home"), 0x77, 0x97},     {scan_of("End"), scan_of("End"), 0x75, 0x9F},
    {scan_of("PgUp"), scan_of("PgUp"), 0x84, 0x99},     {scan_of("PgDn"), scan_of("PgDn"), 0x76, 0xA1},
    {scan_of("Ins"), scan_of("Ins"), 0x92, 0xA2},       {scan_of("Del"), scan_of("Del"), 0x93, 0xA3},
};
// clang-format on
static_assert(std::size(named_scans) == static_cast<size_t>(NamedKey::none));

// A pager's keys by the character typed, and the PC keys they stand for: the viewer's own keys for the
// same moves, and its F and C letters for a search and the search again.
struct PagerKey {
    uint8_t character;
    KeyPress key;
};
constexpr KeyPress typed_letter(char letter) { return {layout::typing_scan(letter), static_cast<uint8_t>(letter)}; }
// clang-format off
constexpr PagerKey pager_keys[] = {
    {'q', pressed(pc_key::esc)},
    {' ', pressed(pc_key::pgdn)},
    {'b', pressed(pc_key::pgup)},
    {'/', typed_letter('f')},
    {'n', typed_letter('c')},
    {'g', pressed(pc_key::home)},
    {'G', pressed(pc_key::end)},
    {'\r', pressed(pc_key::down)},
    {'j', pressed(pc_key::down)},
    {'k', pressed(pc_key::up)},
};
// clang-format on

// The number of "CSI n ~" and the final letter of "CSI A" / "SS3 A" forms.
struct TildeCode {
    int number;
    NamedKey key;
};
// clang-format off
constexpr TildeCode tilde_codes[] = {
    {1, NamedKey::home},    {2, NamedKey::insert}, {3, NamedKey::del},    {4, NamedKey::end},
    {5, NamedKey::page_up}, {6, NamedKey::page_down}, {7, NamedKey::home}, {8, NamedKey::end},
    {11, NamedKey::f1},     {12, NamedKey::f2},    {13, NamedKey::f3},    {14, NamedKey::f4},
    {15, NamedKey::f5},     {17, NamedKey::f6},    {18, NamedKey::f7},    {19, NamedKey::f8},
    {20, NamedKey::f9},     {21, NamedKey::f10},   {23, NamedKey::f11},   {24, NamedKey::f12},
};
// clang-format on
struct LetterCode {
    char final;
    NamedKey key;
};
// clang-format off
constexpr LetterCode letter_codes[] = {
    {'A', NamedKey::up},   {'B', NamedKey::down}, {'C', NamedKey::right}, {'D', NamedKey::left},
    {'H', NamedKey::home}, {'F', NamedKey::end},  {'P', NamedKey::f1},    {'Q', NamedKey::f2},
    {'R', NamedKey::f3},   {'S', NamedKey::f4},
};
// clang-format on
// The Linux console's "CSI [ A" .. "CSI [ E".
constexpr NamedKey console_function_keys[] = {NamedKey::f1, NamedKey::f2, NamedKey::f3, NamedKey::f4, NamedKey::f5};

// The xterm modifier parameter (2 = Shift, 3 = Alt, 5 = Ctrl, ...) applied to a named key; Alt wins, then Ctrl.
KeyPress modified(NamedKey key, int modifier) {
    const NamedScans& s = named_scans[static_cast<size_t>(key)];
    const int bits = modifier > 1 ? modifier - 1 : 0;
    if (bits & 2) return {s.alt, 0};
    if (bits & 4) return {s.ctrl, 0};
    if (bits & 1) return {s.shift, 0};
    return {s.plain, 0};
}

NamedKey tilde_key(int number) {
    for (const auto& t : tilde_codes)
        if (t.number == number) return t.key;
    return NamedKey::none;
}

NamedKey letter_key(char final) {
    for (const auto& l : letter_codes)
        if (l.final == final) return l.key;
    return NamedKey::none;
}

// Parameters "a;b" of a control sequence; false when they hold anything but digits and semicolons.
bool parse_parameters(std::string_view text, std::array<int, 2>& out) {
    out = {0, 0};
    size_t index = 0;
    for (char c : text) {
        if (c == ';') {
            if (++index == out.size()) return false;
        } else if (c >= '0' && c <= '9') {
            out[index] = out[index] * 10 + (c - '0');
            if (out[index] > 9999) return false;
        } else {
            return false;
        }
    }
    return true;
}

// A plain byte: a printable character, a control key, Ctrl with a letter, or dropped (scan 0, char 0).
KeyPress plain_key(uint8_t byte) {
    for (const auto& c : control_keys)
        if (c.byte == byte) return c.key;
    if (byte >= 0x01 && byte <= 0x1A) return {ascii_scan_codes['a' + byte - 1], byte};
    if (byte < 0x80 && ascii_scan_codes[byte] != 0) return {ascii_scan_codes[byte], byte};
    return {};
}

// The length of the UTF-8 sequence that `lead` begins; 0 for a byte that begins none.
size_t utf8_length(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// How a terminal's key string stands to the bytes received: they begin with all of it, they are a start
// of it, or the two differ. One pass over the bytes they share, most often only the Esc and one more.
enum class Agreement : uint8_t { differ, whole, begun };
Agreement agreement(std::string_view sequence, std::string_view received) {
    const size_t shared = std::min(sequence.size(), received.size());
    for (size_t i = 0; i < shared; ++i)
        if (sequence[i] != received[i]) return Agreement::differ;
    return sequence.size() <= received.size() ? Agreement::whole : Agreement::begun;
}

}  // namespace

std::optional<KeyPress> pager_key(KeyPress typed, bool space_pages) {
    if (typed.scan == 0 || (typed.character == ' ' && !space_pages)) return std::nullopt;
    for (const PagerKey& p : pager_keys)
        if (p.character == typed.character) return p.key;
    return std::nullopt;
}

KeyDecoder::Head KeyDecoder::head_of(std::string_view bytes) {
    const size_t n = std::min<size_t>(bytes.size(), 4);
    uint32_t first = 0;
    for (size_t i = 0; i < n; ++i) first |= uint32_t{static_cast<uint8_t>(bytes[i])} << (8 * i);
    return {first, n == 4 ? 0xFFFFFFFFu : (1u << (8 * n)) - 1};
}

std::vector<KeySequence> terminfo_key_sequences() {
    struct Capability {
        const char* name;
        KeyPress key;
    };
    // clang-format off
    static constexpr Capability capabilities[] = {
        {"kf1", {scan_of("F1"), 0}},     {"kf2", {scan_of("F2"), 0}},       {"kf3", {scan_of("F3"), 0}},
        {"kf4", {scan_of("F4"), 0}},     {"kf5", {scan_of("F5"), 0}},       {"kf6", {scan_of("F6"), 0}},
        {"kf7", {scan_of("F7"), 0}},     {"kf8", {scan_of("F8"), 0}},       {"kf9", {scan_of("F9"), 0}},
        {"kf10", {scan_of("F10"), 0}},   {"kcuu1", {scan_of("Up"), 0}},     {"kcud1", {scan_of("Down"), 0}},
        {"kcub1", {scan_of("Left"), 0}}, {"kcuf1", {scan_of("Right"), 0}},  {"khome", {scan_of("Home"), 0}},
        {"kend", {scan_of("End"), 0}},   {"kpp", {scan_of("PgUp"), 0}},     {"knp", {scan_of("PgDn"), 0}},
        {"kich1", {scan_of("Ins"), 0}},  {"kdch1", {scan_of("Del"), 0}},    {"kcbt", {scan_of("Tab"), 0}},
    };
    // clang-format on
    std::vector<KeySequence> out;
    for (const auto& c : capabilities) {
        const auto text = terminfo_string(c.name);
        if (text && text->size() >= 2 && (*text)[0] == '\x1b') out.push_back({*text, c.key});
    }
    return out;
}

KeyDecoder::KeyDecoder(std::vector<KeySequence> terminal_sequences)
    : terminal_sequences_(std::move(terminal_sequences)) {
    for (const auto& s : terminal_sequences_) heads_.push_back(head_of(s.sequence));
}

void KeyDecoder::feed(std::string_view bytes) { buffer_.append(bytes); }

std::optional<KeyPress> KeyDecoder::next() {
    if (repeats_left_ != 0) {
        --repeats_left_;
        return repeated_;
    }
    skip_rest_of_overlong_sequence();
    while (!buffer_.empty()) {
        const Step step = decode();
        if (step.match == Match::incomplete) return std::nullopt;
        buffer_.erase(0, step.length);
        if (step.match == Match::overlong_parameters || step.match == Match::overlong_intermediates) {
            skipping_ = step.match == Match::overlong_parameters ? Skipping::parameters : Skipping::intermediates;
            skip_rest_of_overlong_sequence();
        }
        if (step.match == Match::key) {
            repeated_ = step.key;
            repeats_left_ = static_cast<uint8_t>(step.repeat - 1);
            return step.key;
        }
    }
    return std::nullopt;
}

// The rest of an overlong sequence is dropped up to and with its final byte, by the same grammar that
// reads a whole one (parameter bytes, then intermediate bytes, then the final), so the sequence goes
// whole however its bytes arrive; a byte out of place ends it and is read as usual.
void KeyDecoder::skip_rest_of_overlong_sequence() {
    size_t taken = 0;
    while (skipping_ != Skipping::none && taken < buffer_.size()) {
        const char b = buffer_[taken];
        if (b >= 0x30 && b <= 0x3F && skipping_ == Skipping::parameters) {
            ++taken;
        } else if (b >= 0x20 && b <= 0x2F) {
            skipping_ = Skipping::intermediates;
            ++taken;
        } else {
            if (b >= 0x40 && b <= 0x7E) ++taken;
            skipping_ = Skipping::none;
        }
    }
    buffer_.erase(0, taken);
}

std::optional<KeyPress> KeyDecoder::expire() {
    skipping_ = Skipping::none;
    if (buffer_.empty()) return std::nullopt;
    const bool lone_escape = buffer_.size() == 1 && static_cast<uint8_t>(buffer_[0]) == esc;
    buffer_.clear();
    if (lone_escape) return pressed(pc_key::esc);
    return std::nullopt;
}

KeyDecoder::Step KeyDecoder::decode() const {
    const auto lead = static_cast<uint8_t>(buffer_[0]);
    if (lead == esc) return decode_escape();
    if (lead < 0x80) {
        const KeyPress key = plain_key(lead);
        return {key.scan != 0 ? Match::key : Match::dropped, 1, key};
    }
    const size_t length = utf8_length(lead);
    if (length == 0) return {Match::dropped, 1};
    if (buffer_.size() < length) return {Match::incomplete};
    // A byte out of place ends the sequence and is read again; an overlong form or a surrogate goes whole.
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<uint8_t>(buffer_[i]) & 0xC0) != 0x80) return {Match::dropped, i};
    size_t end = 0;
    const auto code_point = decode_utf8({reinterpret_cast<const uint8_t*>(buffer_.data()), length}, end);
    if (!code_point) return {Match::dropped, length};
    // A character typed outside ASCII arrives as the PC gives a character entered by its code: scan code 0.
    const auto byte = cp437_from_unicode(*code_point);
    if (!byte || *byte < 0x80) return {Match::dropped, length};
    return {Match::key, length, KeyPress{0, *byte}};
}

KeyDecoder::Step KeyDecoder::decode_terminal_sequence() const {
    const KeySequence* best = nullptr;
    bool longer_possible = false;
    const Head received = head_of(buffer_);
    for (size_t i = 0; i < terminal_sequences_.size(); ++i) {
        // Most strings differ from the bytes received within the first four: one test tells them.
        if (((heads_[i].bytes ^ received.bytes) & heads_[i].mask & received.mask) != 0) continue;
        const KeySequence& s = terminal_sequences_[i];
        switch (agreement(s.sequence, buffer_)) {
        case Agreement::whole:
            if (best == nullptr || s.sequence.size() > best->sequence.size()) best = &s;
            break;
        case Agreement::begun: longer_possible = true; break;
        case Agreement::differ: break;
        }
    }
    if (best != nullptr) return {Match::key, best->sequence.size(), best->key};
    return {longer_possible ? Match::incomplete : Match::dropped};
}

KeyDecoder::Step KeyDecoder::decode_escape() const {
    const Step known = decode_terminal_sequence();
    if (known.match == Match::key) return known;
    if (buffer_.size() < 2) return {Match::incomplete};
    const char second = buffer_[1];
    const Step step = second == '[' || second == 'O' ? control_sequence(buffer_) : alt_key(second);
    // Bytes that begin one of the terminal's own key strings wait for the rest of it.
    if (step.match == Match::dropped && known.match == Match::incomplete) return {Match::incomplete};
    return step;
}

// Esc and one more byte: Alt with that key (its scan code, no character), else the Esc key alone.
KeyDecoder::Step KeyDecoder::alt_key(char second) {
    const auto byte = static_cast<uint8_t>(second);
    if (byte == 0x7F) return {Match::key, 2, KeyPress{pc_key::bksp.scan, 0}};
    if (byte >= 0x80 || byte <= ' ' || ascii_scan_codes[byte] == 0) return {Match::key, 1, pressed(pc_key::esc)};
    const uint8_t scan = ascii_scan_codes[byte];
    const bool digit_row = scan >= layout::typing_scan('1') &&
                           scan <= layout::typing_scan('=');  // Alt+1 .. Alt+= have codes of their own
    return {Match::key, 2, KeyPress{static_cast<uint8_t>(digit_row ? scan + 0x76 : scan), 0}};
}

// CSI or SS3: parameter bytes, intermediate bytes, one final byte.
KeyDecoder::Step KeyDecoder::control_sequence(std::string_view bytes) {
    size_t i = 2;
    while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
    const size_t parameters_end = i;
    while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
    if (i >= longest_sequence)
        return {i > parameters_end ? Match::overlong_intermediates : Match::overlong_parameters, i};
    if (i >= bytes.size()) return {Match::incomplete};
    const char final = bytes[i];
    if (final < 0x40 || final > 0x7E) return {Match::dropped, i};
    const size_t length = i + 1;
    if (bytes[1] == '[' && final == '[' && length == 3) {  // the Linux console's F1 .. F5
        if (bytes.size() < 4) return {Match::incomplete};
        if (bytes[3] < 'A' || bytes[3] > 'E') return {Match::dropped, 4};
        return {Match::key, 4, modified(console_function_keys[bytes[3] - 'A'], 1)};
    }
    if (bytes[1] == '[' && bytes.size() > 2 && bytes[2] == '<') return mouse_report(bytes, length);
    std::array<int, 2> p{};
    if (parameters_end != i || !parse_parameters(bytes.substr(2, parameters_end - 2), p))
        return {Match::dropped, length};
    const auto key = sequence_key(bytes[1], final, p);
    return key ? Step{Match::key, length, *key} : Step{Match::dropped, length};
}

// An SGR mouse report "CSI < button ; column ; row M" (or m on release). Only the wheel is a key: a notch
// up or down is that many arrows; clicks and releases are dropped.
KeyDecoder::Step KeyDecoder::mouse_report(std::string_view bytes, size_t length) {
    constexpr int wheel_up = 64, wheel_down = 65;
    constexpr int modifier_bits = 4 | 8 | 16;  // Shift, Alt and Ctrl held with the wheel
    const char final = bytes[length - 1];
    const std::string_view parameters = bytes.substr(3, length - 4);
    const size_t first_end = parameters.find(';');
    std::array<int, 2> button{};
    if (final != 'M' || first_end == std::string_view::npos ||
        !parse_parameters(parameters.substr(0, first_end), button))
        return {Match::dropped, length};
    const int wheel = button[0] & ~modifier_bits;
    if (wheel != wheel_up && wheel != wheel_down) return {Match::dropped, length};
    const NamedKey arrow = wheel == wheel_up ? NamedKey::up : NamedKey::down;
    return {Match::key, length, modified(arrow, 1), wheel_notch_lines};
}

// The key of a complete CSI or SS3 sequence with its parameters.
std::optional<KeyPress> KeyDecoder::sequence_key(char introducer, char final, std::array<int, 2> p) {
    if (introducer == '[' && final == 'Z') return KeyPress{pc_key::tab.scan, 0};  // Shift+Tab
    const NamedKey key = introducer == '[' && final == '~' ? tilde_key(p[0]) : letter_key(final);
    if (key == NamedKey::none) return std::nullopt;
    if (final == '~') return modified(key, p[1]);
    // "CSI 1;5A" carries the modifier second; SS3 forms may carry it alone ("SS3 5A").
    return modified(key, p[1] != 0 ? p[1] : (introducer == 'O' ? p[0] : 1));
}

}  // namespace selfdoc
