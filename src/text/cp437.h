// The PC character set: CP437 bytes to Unicode glyphs and back, and UTF-8 encoding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace selfdoc {

// The glyph the PC shows for a byte, control bytes included; 00h shows as a blank (U+0020).
char32_t cp437_glyph(uint8_t byte);
// The byte whose glyph is `code_point`, if CP437 has one (U+0000 to U+007F map to themselves).
std::optional<uint8_t> cp437_from_unicode(char32_t code_point);
void append_utf8(std::string& out, char32_t code_point);

}  // namespace selfdoc
