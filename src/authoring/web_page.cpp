// The document as one web page: the template's slots filled with the style, scripts, font and image.
#include "authoring/web_page.h"

#include <algorithm>
#include <cctype>

#include "image/image_reader.h"
#include "host/document_text.h"
#include "text/text_encoding.h"

namespace selfdoc {
namespace {

// A script's text inside a script element, where "</script" in any case would end the element early. In
// the strings, patterns and comments where it can stand in a script, "<\/" means the same.
std::string script_text(std::string_view text) {
    static constexpr std::string_view end_tag = "</script";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] != '<' || i + end_tag.size() > text.size()) continue;
        const std::string_view tag = text.substr(i, end_tag.size());
        const bool ends = std::equal(tag.begin(), tag.end(), end_tag.begin(),
                                     [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
        if (ends) out += '\\';
    }
    return out;
}

struct Slot {
    std::string_view name;
    std::string value;
};

// Fills every "<!--selfdoc:NAME-->" of `page` in one pass, so that no filled-in text is read as a slot.
std::string fill_slots(std::string_view page, std::span<const Slot> slots) {
    static constexpr std::string_view open = "<!--selfdoc:", close = "-->";
    std::string out;
    for (size_t at = page.find(open); at != std::string_view::npos; at = page.find(open)) {
        const size_t end = page.find(close, at);
        if (end == std::string_view::npos) break;
        out += page.substr(0, at);
        const std::string_view name = page.substr(at + open.size(), end - at - open.size());
        for (const Slot& slot : slots)
            if (slot.name == name) out += slot.value;
        page.remove_prefix(end + close.size());
    }
    out += page;
    return out;
}

bool draws_lines(char32_t code_point) { return code_point >= 0x2500 && code_point <= 0x259F; }

// One line of the page's text: the runs that draw lines and boxes wrapped, the rest as HTML text.
void append_readable_line(std::string& out, std::string_view line) {
    static constexpr std::string_view open_run = "<span aria-hidden=\"true\">", close_run = "</span>";
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(line.data()), line.size());
    bool in_run = false;
    for (size_t pos = 0; pos < bytes.size();) {
        const size_t start = pos;
        const auto code_point = decode_utf8(bytes, pos);
        if (!code_point) ++pos;  // not from document_text_lines, which writes only whole characters
        const bool draws = code_point && draws_lines(*code_point);
        if (draws != in_run) out += draws ? open_run : close_run;
        in_run = draws;
        out += html_text(line.substr(start, pos - start));
    }
    if (in_run) out += close_run;
}

// The stored text of a valid image file, else nothing.
std::vector<std::string> text_lines_of(std::span<const uint8_t> image_file) {
    const auto loaded = read_image_file(image_file, "");
    if (!loaded.image) return {};
    return document_text_lines(*loaded.image);
}

}  // namespace

std::string readable_text_html(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        append_readable_line(out, lines[i]);
    }
    return out;
}

std::string base64(std::span<const uint8_t> bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        const uint32_t group = uint32_t{bytes[i]} << 16 | (left > 1 ? uint32_t{bytes[i + 1]} << 8 : 0) |
                               (left > 2 ? bytes[i + 2] : 0);
        out += digits[group >> 18];
        out += digits[group >> 12 & 63];
        out += left > 1 ? digits[group >> 6 & 63] : '=';
        out += left > 2 ? digits[group & 63] : '=';
    }
    return out;
}

std::string html_text(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string web_page(const WebPageParts& parts, std::span<const uint8_t> image_file, std::string_view title) {
    const Slot slots[] = {
        {"title", html_text(title)},
        {"style", std::string(parts.style)},
        {"font", std::string(parts.font)},
        {"image", base64(image_file)},
        {"viewer", script_text(parts.viewer_script)},
        {"page", script_text(parts.page_script)},
        {"text", readable_text_html(text_lines_of(image_file))},
    };
    return fill_slots(parts.html, slots);
}

}  // namespace selfdoc
