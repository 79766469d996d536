// Fuzzes the key script parser: any text parses or is refused with a message; a parsed script keeps its order and writes back.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "front/key_script.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_key_script: %s\n", what.c_str());
    std::abort();
}

// The script as raw keys and waits only, which must parse to the same keys at the same ticks.
std::string raw_form(const selfdoc::KeyScript& script) {
    std::string out;
    uint32_t at = 0;
    char item[32];
    for (const auto& k : script.keys) {
        if (k.due > at) out += "<wait " + std::to_string(k.due - at) + "> ";
        at = k.due;
        std::snprintf(item, sizeof item, "<key %02X %02X> ", k.key.scan, k.key.character);
        out += item;
    }
    if (script.end > at) out += "<wait " + std::to_string(script.end - at) + ">";
    return out;
}

size_t printable_items(std::string_view text) {
    size_t count = 0;
    for (const char c : text) count += !std::isspace(static_cast<unsigned char>(c));
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = selfdoc::parse_key_script(text);
    if (!parsed.script) {
        if (parsed.error.empty()) fail("a refusal without a message");
        return 0;
    }
    const auto& script = *parsed.script;
    if (script.keys.size() > printable_items(text)) fail("more keys than characters");
    uint32_t last = 0;
    for (const auto& k : script.keys) {
        if (k.due < last) fail("a key due before the one in front of it");
        last = k.due;
    }
    if (script.end < last) fail("the script ends before its last key");
    const auto again = selfdoc::parse_key_script(raw_form(script));
    if (!again.script) fail("the raw form does not parse: " + again.error);
    if (again.script->keys.size() != script.keys.size() || again.script->end != script.end)
        fail("the raw form parses to another script");
    for (size_t i = 0; i < script.keys.size(); ++i) {
        if (again.script->keys[i].key != script.keys[i].key || again.script->keys[i].due != script.keys[i].due)
            fail("the raw form changes key " + std::to_string(i));
    }
    return 0;
}
