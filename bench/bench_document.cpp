// Builds the benchmarks' shared document and key script.
#include "bench_document.h"

#include "image/stored_fields.h"

namespace selfdoc::bench {

// Generates identical input for the benchmarks that call it: a packed image of coloured, numbered
// lines, and a script of key names separated by spaces.
std::unique_ptr<DocumentImage> colour_document(const std::string& title) {
    std::string text;
    for (int i = 0; i < 800; ++i)
        text += "~1E" + std::to_string(i) + " the quick brown fox ~4Fjumps~1F over the lazy dog\r\n";
    auto image = std::make_unique<DocumentImage>();
    write_stored_fields(*image, {reinterpret_cast<const uint8_t*>(title.data()), title.size()});
    write_text_and_line_table(*image, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    return image;
}

std::string moving_key_script(int keys) {
    static const char* const cycle[] = {"<Down>", "<Down>", "<PgDn>", "<Up>",   "<Right>",
                                        "<Left>", "<PgUp>", "<End>",  "<Home>", "s"};
    std::string script;
    // The ten keys repeat in order, so 1000 keys make 100 full rounds and 12 end with two more
    // <Down>; zero gives an empty script.
    for (int i = 0; i < keys; ++i) script += std::string(cycle[i % 10]) + " ";
    return script;
}

}  // namespace selfdoc::bench
