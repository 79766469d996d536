// Builds the benchmarks' shared document and key script.
#include "bench_document.h"

#include "image/stored_fields.h"

namespace selfdoc::bench {

std::unique_ptr<DocumentImage> colour_document(const std::string& title) {
    std::string text;
    for (int i = 0; i < 800; ++i)
        text += "~1E" + std::to_string(i) + " the quick brown fox ~4Fjumps~1F over the lazy dog\r\n";
    auto image = std::make_unique<DocumentImage>();
    write_stored_fields(*image, {reinterpret_cast<const uint8_t*>(title.data()), title.size()});
    write_text_and_line_table(*image, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    return image;
}

std::vector<uint8_t> largest_text() {
    // The 725 full lines take 80 bytes each with CR LF and the last takes 74, so L is 58,074. The
    // remaining 1,454 bytes are 2 × 727, one more than the 726 lines written.
    constexpr int last_line_length = 72;  // so that L + 2N comes to the largest size exactly
    const std::string phrase = "the thin thread then thickens, and the three of them think this through; ";
    std::string text;
    for (int line = 0; line < largest_full_lines; ++line) {
        // The phrase has 73 characters, so two copies are joined and cut at 78; every full line is
        // identical.
        std::string row;
        while (row.size() < 78) row += phrase;
        text += row.substr(0, 78) + "\r\n";
    }
    // 69 dots leave room for the three marker characters within the 72.
    text += std::string(last_line_length - 3, '.') + "~#9\r\n";
    return {text.begin(), text.end()};
}

std::string moving_key_script(int keys) {
    static const char* const cycle[] = {"<Down>", "<Down>", "<PgDn>", "<Up>",   "<Right>",
                                        "<Left>", "<PgUp>", "<End>",  "<Home>", "s"};
    std::string script;
    // The modulus must match the array's ten entries; 12 keys give one whole cycle, then two
    // Downs.
    for (int i = 0; i < keys; ++i) script += std::string(cycle[i % 10]) + " ";
    return script;
}

}  // namespace selfdoc::bench
