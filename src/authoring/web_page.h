// The document as one web page: the page's parts, the image inlined, nothing fetched from anywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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
// names the tab before the viewer runs.
std::string web_page(const WebPageParts& parts, std::span<const uint8_t> image_file, std::string_view title);

// Text for an HTML (or SVG) element's content: &, < and > as their entities.
std::string html_text(std::string_view text);

// RFC 4648 base64, with padding and no line breaks.
std::string base64(std::span<const uint8_t> bytes);

}  // namespace selfdoc
