// Small 8086 programs of the tests, assembled at build time, laid into packed images as a viewer would be.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "layout/document_image.h"
#include "support/document.h"

namespace selfdoc::test {

// The flat binary of tests/emulated/programs/NAME.asm, loaded at 0100h.
inline std::vector<uint8_t> program_bytes(const std::string& name) {
    std::ifstream in(std::filesystem::path(SELFDOC_TEST_PROGRAMS) / (name + ".bin"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A packed document with the program's entry stub and first code area in place of the image's own.
inline std::unique_ptr<DocumentImage> image_with_program(const std::string& name, std::string_view text = "Text\n") {
    auto image = make_document(text);
    const std::vector<uint8_t> bytes = program_bytes(name);
    for (const Block area : {field::entry_stub, field::viewer_code})
        for (uint16_t at = area.address; at < area.end() && size_t{at} - psp::image_start < bytes.size(); ++at)
            image->set_byte(at, bytes[at - psp::image_start]);
    return image;
}

// The word a test program left at `results` + `index` * 2.
inline uint16_t result_word(const DocumentImage& image, int index) {
    constexpr uint16_t results = 0x0900;
    return image.word(static_cast<uint16_t>(results + 2 * index));
}

}  // namespace selfdoc::test
