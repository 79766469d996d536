// Strings in the JSON that selfdoc prints: quoted, with the bytes JSON must not carry raw escaped.
#pragma once

#include <string>
#include <string_view>

namespace selfdoc {

// Appends `utf8` as a JSON string: quotes and backslashes escaped, control bytes and DEL as \u00XX.
void append_json_string(std::string& out, std::string_view utf8);

}  // namespace selfdoc
