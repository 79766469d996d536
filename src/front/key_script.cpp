// Parsing the key script: named keys, raw keys, waits and typed characters, into keys with due ticks.
#include "front/key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "layout/pc_constants.h"
#include "text/cp437.h"
#include "text/text_encoding.h"

namespace selfdoc {
namespace {

// Compares without regard to case. The size test comes first because std::equal reads as many
// characters from b as a has; the casts are there because tolower must not be given a negative
// char.
bool same_text(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The words are views into text and live no longer than it does. A run of white space counts as
// one gap, and an empty or blank text gives no words.
std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_space(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !is_space(text[i])) ++i;
        // Trailing white space brings i to the end with no word begun; start then equals i and
        // nothing is added.
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

template <typename T>
std::optional<T> number(std::string_view word, int base) {
    T value{};
    const auto [end, fault] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    // from_chars stops at the first character that does not fit, so the end test is what refuses
    // "12x". A value too large for T sets fault: 300 as a uint8_t is refused, not cut down.
    if (fault != std::errc{} || end != word.data() + word.size() || word.empty()) return std::nullopt;
    return value;
}

// Ctrl-X gives the control character of the letter, Alt-X no character; both the letter's scan code.
std::optional<KeyPress> modified_letter(std::string_view name) {
    if (name.size() != 6 && name.size() != 5) return std::nullopt;
    const char letter = name.back();
    if (!std::isalpha(static_cast<unsigned char>(letter))) return std::nullopt;
    // Under the C locale isalpha passes ASCII letters alone, and each of them stands in key_rows,
    // so plain holds a key here. Just its scan code is used below.
    const std::optional<KeyPress> plain = typed_key(static_cast<char32_t>(std::tolower(letter)));
    // Ctrl-C gives scan code 0x2E and character 'C' - 'A' + 1 = 3; a small c gives the same, since
    // the letter is raised first.
    if (same_text(name.substr(0, 5), "Ctrl-") && name.size() == 6)
        return KeyPress{plain->scan, static_cast<uint8_t>(std::toupper(letter) - 'A' + 1)};
    if (same_text(name.substr(0, 4), "Alt-") && name.size() == 5) return KeyPress{plain->scan, 0};
    return std::nullopt;
}

// The PC's named keys, F1 to F10 and Shift-F1 to Shift-F10 among them, in any case.
std::optional<KeyPress> named_key(std::string_view name) {
    for (const PcKey& k : pc_key_table)
        if (same_text(name, k.name)) return pressed(k);
    return modified_letter(name);
}

// Builds the script, item by item.
class ScriptBuilder {
public:
    // A wait stays in wait_ until a key follows it. With "a <wait 5> b <wait 3>", a is due at 0
    // and b at 5, and the last 3 ticks are left for finish, which sets the end to 8.
    void add_key(KeyPress key) {
        due_ += wait_;
        wait_ = 0;
        script_.keys.push_back({key, static_cast<uint32_t>(due_)});
    }
    // False, adding nothing, when the waits would take the script past the last tick a count can hold;
    // the test comes before the sum, so no sum can wrap.
    bool add_wait(uint64_t ticks) {
        // due_ + wait_ never exceeds 4294967295, so this subtraction cannot go below zero. With
        // due_ at 10 and wait_ at 5, the longest wait still accepted is 4294967280.
        if (ticks > std::numeric_limits<uint32_t>::max() - due_ - wait_) return false;
        wait_ += ticks;
        return true;
    }
    // Moves the keys out of the builder, so it is the last call made on it.
    KeyScript finish() {
        script_.end = static_cast<uint32_t>(due_ + wait_);
        return std::move(script_);
    }

private:
    KeyScript script_;
    uint64_t due_ = 0;   // due time of the last key
    uint64_t wait_ = 0;  // waits since the last key
};

// The inside of "<...>": a name, "key SS CC" or "wait N". An empty text: it was good.
std::string add_bracketed(ScriptBuilder& builder, std::string_view inside) {
    const std::vector<std::string_view> words = words_of(inside);
    const std::string item = "<" + std::string(inside) + ">";
    if (words.size() == 3 && same_text(words[0], "key")) {
        // The length test holds each byte to two digits: "048" is refused although its value would
        // fit.
        const auto scan = words[1].size() <= 2 ? number<uint8_t>(words[1], 16) : std::nullopt;
        const auto character = words[2].size() <= 2 ? number<uint8_t>(words[2], 16) : std::nullopt;
        if (!scan || !character) return "bad raw key " + item + ": expected two hex bytes";
        builder.add_key({*scan, *character});
        return {};
    }
    if (words.size() == 2 && same_text(words[0], "wait")) {
        // Read in 64 bits so that a number just above the 32-bit range gets add_wait's message
        // about the limit, not the one for a malformed number.
        const auto ticks = number<uint64_t>(words[1], 10);
        if (!ticks) return "bad wait " + item + ": expected a number of ticks";
        if (!builder.add_wait(*ticks)) return "wait " + item + " takes the script past 4294967295 ticks";
        return {};
    }
    const std::optional<KeyPress> key = words.size() == 1 ? named_key(words[0]) : std::nullopt;
    if (!key) return "unknown key name " + item;
    builder.add_key(*key);
    return {};
}

}  // namespace

std::optional<KeyPress> typed_key(char32_t character) {
    if (character == pc_key::space.character) return pressed(pc_key::space);
    if (character < 0x80) {
        const uint8_t scan = layout::typing_scan(static_cast<char>(character));
        if (scan == 0) return std::nullopt;
        return KeyPress{scan, static_cast<uint8_t>(character)};
    }
    if (const std::optional<uint8_t> byte = cp437_from_unicode(character)) return KeyPress{0, *byte};
    return std::nullopt;
}

// Reads from left to right and stops at the first fault, returning its message and none of the
// keys built so far.
KeyScriptParse parse_key_script(std::string_view text) {
    const std::span<const uint8_t> bytes{reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    ScriptBuilder builder;
    size_t i = 0;
    while (i < text.size()) {
        if (is_space(text[i])) {
            ++i;
            continue;
        }
        // A '<' opens an item only when a letter follows: "<5" is typed as two keys, while "<a"
        // must have its '>'.
        if (text[i] == '<' && i + 1 < text.size() && std::isalpha(static_cast<unsigned char>(text[i + 1]))) {
            const size_t close = text.find('>', i);
            if (close == std::string_view::npos)
                return {std::nullopt, "unclosed key name \"" + std::string(text.substr(i, 20)) + "\""};
            if (std::string error = add_bracketed(builder, text.substr(i + 1, close - i - 1)); !error.empty())
                return {std::nullopt, error};
            i = close + 1;
            continue;
        }
        const size_t start = i;
        // decode_utf8 moves i past the character. The loop relies on that to go on, and the
        // message below uses it to quote the character's bytes.
        const std::optional<char32_t> character = decode_utf8(bytes, i);
        if (!character) return {std::nullopt, "the key script is not valid UTF-8 at byte " + std::to_string(i)};
        const std::optional<KeyPress> key = typed_key(*character);
        if (!key) return {std::nullopt, "no key types \"" + std::string(text.substr(start, i - start)) + "\""};
        builder.add_key(*key);
    }
    return {builder.finish(), {}};
}

}  // namespace selfdoc
