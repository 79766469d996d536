// Fuzzes the terminal key decoder: any input bytes, fed whole or byte by byte, give the same keys and leave nothing behind.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "front/terminal/terminal_keys.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_key_decoder: %s\n", what);
    std::abort();
}

// Keys of `bytes` fed in pieces of `piece` bytes, each piece's keys taken at once, then the pause.
std::vector<selfdoc::KeyPress> decode(std::string_view bytes, size_t piece) {
    selfdoc::KeyDecoder decoder({{"\x1b[11~", {0x3B, 0}}, {"\x1bOP", {0x3B, 0}}, {"\x1b[6~", {0x51, 0}}});
    std::vector<selfdoc::KeyPress> keys;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        decoder.feed(bytes.substr(at, piece));
        while (const auto key = decoder.next()) keys.push_back(*key);
    }
    if (const auto key = decoder.expire()) keys.push_back(*key);
    while (const auto key = decoder.next()) keys.push_back(*key);
    if (decoder.pending()) fail("bytes left pending after the pause");
    if (keys.size() > bytes.size()) fail("more keys than bytes");
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (decode(bytes, bytes.size() + 1) != decode(bytes, 1)) fail("the keys depend on how the bytes arrive");
    return 0;
}
