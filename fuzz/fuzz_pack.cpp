// Fuzzes packing any input text: a refusal that names the input, or an image file that reads back as the same
// text; and loading it on the fly: a document, or a plain text where its tildes hold a slip of the markup.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "host/document_file.h"
#include "host/document_text.h"
#include "image/image_reader.h"
#include "image/pack.h"
#include "image_invariants.h"
#include "render/markup_reading.h"
#include "text/text_encoding.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_pack: %s\n", what.c_str());
    std::abort();
}

constexpr selfdoc::TextEncoding encodings[] = {selfdoc::TextEncoding::automatic, selfdoc::TextEncoding::utf8,
                                               selfdoc::TextEncoding::cp437};

// With a tab stop of 0, tabs may remain in the stored text, so the check for leftover tabs skips
// that case.
constexpr int tab_stops[] = {8, 0, 1, 4};

// The input: one byte of options (encoding, tab stop, whether a title follows, plain, stand-ins, a lone
// CR as a line end), then the title's length and bytes, then the text.
struct Input {
    selfdoc::PackOptions options;
    // A view into the fuzzer's own bytes, valid only during the current call.
    std::span<const uint8_t> text;
};

Input split(std::span<const uint8_t> data) {
    Input input;
    input.options.name = "FUZZ.TXT";
    if (data.empty()) return input;
    const uint8_t flags = data[0];
    data = data.subspan(1);
    input.options.encoding = encodings[flags % 3];
    input.options.tab_stop = tab_stops[(flags >> 2) & 3];
    input.options.plain = flags & 0x20;
    input.options.substitute = flags & 0x40;
    input.options.lone_cr_ends_line = flags & 0x80;
    if ((flags & 0x10) && !data.empty()) {
        const size_t length = std::min<size_t>(data[0], data.size() - 1);
        input.options.title = std::string(data.begin() + 1, data.begin() + 1 + length);
        data = data.subspan(1 + length);
    }
    input.text = data;
    return input;
}

void check_refusal(const selfdoc::PackResult& packed) {
    if (!packed.file.empty()) fail("a refusal with a file: " + packed.error);
    if (packed.error.rfind("FUZZ.TXT: ", 0) != 0) fail("the refusal does not name the input: " + packed.error);
    if (packed.error.find('\n') != std::string::npos) fail("the refusal is more than one line: " + packed.error);
}

void check_image(const selfdoc::PackResult& packed, const selfdoc::TextResult& stored) {
    if (const auto fault = selfdoc::find_image_fault(packed.file)) fail("the packed file is faulty: " + *fault);
    const auto read = selfdoc::read_image_file(packed.file, "FUZZ.EXE");
    if (!read.image) fail("the packed file does not read back: " + read.error);
    const auto& image = *read.image;
    if (auto fault = selfdoc::fuzzing::image_fault(image); !fault.empty()) fail("packed image: " + fault);
    // Compares the text where it lies in the loaded image with the stored form, which was worked
    // out without packing.
    const auto text = image.all().subspan(selfdoc::field::text_address, image.get(selfdoc::field::text_length));
    if (!std::ranges::equal(text, stored.bytes)) fail("the packed text differs from the stored form of the input");
    // Equality of the whole file also covers what the text comparison leaves out, such as the
    // stored fields and the line table.
    if (selfdoc::image_file_bytes(image) != packed.file) fail("the image does not write back as the same file");
}

// The slips of a stored text come in order, each inside the text and read past; a plain text has none.
void check_slips(const selfdoc::DocumentImage& image, bool plain) {
    const auto text = image.all().subspan(selfdoc::field::text_address, image.get(selfdoc::field::text_length));
    for (auto slip = selfdoc::next_markup_slip(text, 0); slip; slip = selfdoc::next_markup_slip(text, slip->end)) {
        if (plain) fail("a text packed plain holds a slip of the markup");
        if (slip->end <= slip->start || slip->start + slip->length > text.size()) fail("a slip outside its text");
    }
    (void)selfdoc::document_text(image);
}

// On the fly: an image, or a refusal that names the input; plain, naming the first slip, exactly when the
// markup reading held one.
void check_on_the_fly(std::span<const uint8_t> text) {
    const auto loaded = selfdoc::load_document_bytes(text, "FUZZ.TXT");
    if (!loaded.image) {
        if (loaded.error.rfind("FUZZ.TXT: ", 0) != 0) fail("the refusal does not name the input: " + loaded.error);
        return;
    }
    if (loaded.plain != !loaded.slip.empty()) fail("read plain without naming a slip, or named one and read markup");
    check_slips(*loaded.image, loaded.plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Input input = split({data, size});
    const auto packed = selfdoc::pack_document(input.text, input.options);
    check_on_the_fly(input.text);
    const selfdoc::TextShaping shaping{input.options.tab_stop, input.options.plain, input.options.substitute,
                                       input.options.lone_cr_ends_line};
    const auto stored = selfdoc::stored_text_from_input(input.text, input.options.encoding, shaping);
    const size_t lines = static_cast<size_t>(std::ranges::count(stored.bytes, '\n'));
    const bool fits = stored.bytes.size() + 2 * (lines + 1) <= selfdoc::max_text_and_table;
    if (!packed.ok()) {
        check_refusal(packed);
        if (stored.ok() && fits && !input.options.title) fail("a text that fits was refused: " + packed.error);
        return 0;
    }
    if (!stored.ok()) fail("packed a text that has no stored form: " + stored.error);
    if (!fits) fail("packed a text too large for an image");
    if (input.options.tab_stop > 0 && std::ranges::count(stored.bytes, '\t') > 0) fail("a tab was left unexpanded");
    if (packed.substituted != stored.substituted) fail("the count of stand-ins differs from the stored form's");
    check_image(packed, stored);
    check_slips(*selfdoc::read_image_file(packed.file, "FUZZ.EXE").image, input.options.plain);
    return 0;
}
