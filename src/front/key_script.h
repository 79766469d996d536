// The headless player's key script: keys by name or as typed, and waits, each key given its due tick.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc.h"

namespace selfdoc {

struct ScriptKey {
    KeyPress key;
    uint32_t due = 0;  // the tick from which the key may enter the keyboard buffer
};

struct KeyScript {
    std::vector<ScriptKey> keys;  // in script order; due times never decrease
    uint32_t end = 0;             // the last key's due time plus any trailing waits
};

struct KeyScriptParse {
    std::optional<KeyScript> script;  // empty when the script has a fault
    std::string error;                // names the bad item
};

// Items are separated by white space. "<Name>" is one key (pc_key_table in layout/pc_constants.h),
// "<key SS CC>" a raw scan code and character in hex, "<wait N>" holds the keys after it back for
// N ticks; any other character is typed as itself, as a US keyboard gives it.
KeyScriptParse parse_key_script(std::string_view text);

// The key a US PC keyboard gives for a typed character: letters, digits, punctuation, shifted ones,
// and CP437 characters beyond ASCII as Alt and the keypad type them (scan code 0).
std::optional<KeyPress> typed_key(char32_t character);

}  // namespace selfdoc
