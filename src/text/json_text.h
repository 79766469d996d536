// Strings in the JSON that selfdoc prints: quoted, with the bytes JSON must not carry raw escaped.
#pragma once

#include <string>
#include <string_view>

namespace selfdoc {

// Appends `utf8` as a JSON string: quotes and backslashes escaped, control characters (C0, DEL and C1)
// as \u00XX, and each byte that is not UTF-8 as \u00XX of its value, so that the JSON is valid UTF-8.
void append_json_string(std::string& out, std::string_view utf8);

}  // namespace selfdoc
