// JSON strings: what JSON may not carry raw, and what a reader of the JSON should not meet raw, escaped.
#include "text/json_text.h"

#include <span>

#include "text/text_encoding.h"

namespace selfdoc {
namespace {

void append_escape(std::string& out, unsigned value) {
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\u00";
    out += hex[value >> 4 & 15];
    out += hex[value & 15];
}

// C0, DEL and C1: the characters that act on a terminal that shows the JSON.
bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

void append_json_string(std::string& out, std::string_view utf8) {
    const std::span<const uint8_t> bytes{reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()};
    out += '"';
    for (size_t pos = 0; pos < bytes.size();) {
        const size_t start = pos;
        const auto cp = decode_utf8(bytes, pos);
        if (!cp) {
            append_escape(out, bytes[pos++]);  // no UTF-8: the byte as the character of its value
        } else if (is_control(*cp)) {
            append_escape(out, static_cast<unsigned>(*cp));
        } else {
            if (*cp == '"' || *cp == '\\') out += '\\';
            out.append(utf8.substr(start, pos - start));
        }
    }
    out += '"';
}

}  // namespace selfdoc
