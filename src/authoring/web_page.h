// The document as one web page: the page's parts, the image inlined, nothing fetched from anywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc {

// What the build embeds from web/: the page's template and style, its script, the viewer compiled to
// WebAssembly with its loader (one script), and the font as hex rows.
struct WebPageParts {
    std::string_view html;
    std::string_view style;
    std::string_view page_script;
    std::string_view viewer_script;
    std::string_view font;
};

// The parts this build carries; nullopt when it was built without the web viewer.
std::optional<WebPageParts> web_page_parts();

// The page that shows `image_file` (an MZ image file, checked again by the page's own reader); `title`
// names the tab before the viewer runs. The document's whole text stands in the page as HTML, so that
// find-in-page, printing and screen readers reach every line, with the script or without it.
std::string web_page(const WebPageParts& parts, std::span<const uint8_t> image_file, std::string_view title);

// A document's lines as the page's text: HTML text, a line to a row, each run of box-drawing and block
// characters (U+2500 to U+259F) in a span hidden from screen readers, which would read out every one.
std::string readable_text_html(const std::vector<std::string>& lines);

// Text for an HTML (or SVG) element's content: &, < and > as their entities.
std::string html_text(std::string_view text);

// RFC 4648 base64, with padding and no line breaks.
std::string base64(std::span<const uint8_t> bytes);

}  // namespace selfdoc
