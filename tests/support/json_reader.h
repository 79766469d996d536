// A small JSON reader for checking the player's output: strict syntax, values as a tree.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc::test {

// Parses JSON text into a tree of Json values that tests can index. JsonReader walks the text once
// with a single cursor: read_value looks at the next character and hands over to the reader for
// that kind, and arrays and objects call read_value again for their contents. A failure at any
// depth passes up as an empty result, so callers get the whole tree or nothing.
struct Json {
    enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
    double number = 0;
    bool boolean = false;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> members;

    const Json& operator[](const std::string& key) const {
        // An absent key yields this shared null value, so chained lookups such as v["a"]["b"] work
        // without checks. An array index out of range throws instead.
        static const Json missing;
        const auto it = members.find(key);
        return it == members.end() ? missing : it->second;
    }
    const Json& operator[](size_t i) const { return items.at(i); }
};

// Counts UTF-8 code points.
inline size_t code_points(std::string_view s) {
    size_t n = 0;
    // Continuation bytes have the top bits 10 and are not counted, so C3 A9 counts as one code
    // point.
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    // The whole text as one value; nothing when it is not valid JSON.
    std::optional<Json> read() {
        // The cursor is not reset, so a reader is good for one read(). Anything but whitespace
        // after the value makes the whole text invalid.
        std::optional<Json> value = read_value();
        skip_space();
        if (!value || at_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    void skip_space() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t' || text_[at_] == '\r'))
            ++at_;
    }
    bool take(char c) {
        skip_space();
        if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
        return false;
    }
    bool take_word(std::string_view w) {
        // The cursor moves only on a match, which lets read_value try one word after another from
        // the same place.
        if (text_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }
    static void put_utf8(std::string& out, uint32_t cp) {
        // Four hex digits give at most 0xFFFF, so three bytes are enough. For example, 0xE9 takes
        // the two-byte form: C3, then A9.
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) out += static_cast<char>(0xC0 | cp >> 6), out += static_cast<char>(0x80 | (cp & 0x3F));
        else
            out += static_cast<char>(0xE0 | cp >> 12), out += static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
                out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    std::optional<std::string> read_string() {
        if (!take('"')) return std::nullopt;
        std::string out;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return out;
            // A raw control character is refused; a line break inside a string has to come as an
            // escape.
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return std::nullopt;
            const char e = text_[at_++];
            switch (e) {
            // clang-format off
            case '"': case '\\': case '/': out += e; break;
            // clang-format on
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                if (at_ + 4 > text_.size()) return std::nullopt;
                const uint32_t cp = static_cast<uint32_t>(std::stoul(std::string(text_.substr(at_, 4)), nullptr, 16));
                at_ += 4;
                put_utf8(out, cp);
                break;
            }
            default: return std::nullopt;
            }
        }
        return std::nullopt;
    }
    std::optional<Json> read_value() {
        skip_space();
        if (at_ >= text_.size()) return std::nullopt;
        Json v;
        const char c = text_[at_];
        if (c == '"') {
            auto s = read_string();
            if (!s) return std::nullopt;
            v.kind = Json::Kind::string;
            v.text = *s;
        } else if (c == '[') {
            if (!read_array(v)) return std::nullopt;
        } else if (c == '{') {
            if (!read_object(v)) return std::nullopt;
        } else if (take_word("true") || take_word("false")) {
            v.kind = Json::Kind::boolean;
            // c was taken before take_word moved the cursor, so it still tells true from false. A
            // null needs no such step, as a new Json already has that kind.
            v.boolean = c == 't';
        } else if (take_word("null")) {
        } else if (!read_number(v)) {
            return std::nullopt;
        }
        return v;
    }
    // Each reads its kind of value from at_ into `v`; false when the text is not that value.
    bool read_array(Json& v) {
        v.kind = Json::Kind::array;
        return read_list(']', [&] {
            auto item = read_value();
            if (item) v.items.push_back(*item);
            return item.has_value();
        });
    }
    bool read_object(Json& v) {
        v.kind = Json::Kind::object;
        return read_list('}', [&] {
            auto key = read_string();
            if (!key || !take(':')) return false;
            auto item = read_value();
            // A repeated key fails the whole read rather than letting one value silently replace
            // the other.
            if (!item || v.members.count(*key)) return false;
            v.members[*key] = *item;
            return true;
        });
    }
    // The items between the bracket at at_ and `close`, each read by `read_item` and separated by commas.
    template <typename ReadItem>
    bool read_list(char close, ReadItem read_item) {
        // The caller has already seen the opening bracket, so it is skipped unchecked. After a
        // comma another item must follow: in "[1,]" read_item meets the bracket and fails.
        ++at_;
        if (take(close)) return true;
        do {
            if (!read_item()) return false;
        } while (take(','));
        return take(close);
    }
    bool read_number(Json& v) {
        const size_t start = at_;
        if (text_[at_] == '-') ++at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
        // Text that starts no other kind of value also ends up here and fails with the cursor
        // unmoved, as does a minus sign without digits.
        if (at_ == start || (text_[start] == '-' && at_ == start + 1)) return false;
        v.kind = Json::Kind::number;
        v.number = std::stod(std::string(text_.substr(start, at_ - start)));
        return true;
    }

    // Only a view: the caller's text must outlive the reader, whereas the returned tree owns its
    // strings.
    std::string_view text_;
    size_t at_ = 0;
};

}  // namespace selfdoc::test
