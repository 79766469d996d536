// The fuzzed document of the viewer targets, their scratch folder and the verdict on a checked run.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "image/image_reader.h"
#include "image/pack.h"
#include "image/stored_fields.h"
#include "layout/pc_constants.h"
#include "soak/checked_run.h"

namespace selfdoc::fuzzing {

inline constexpr uint32_t tick_budget = 2000;

// A fuzz input: the document's text, then after the last NUL the key script.
struct Input {
    std::string_view text;
    std::string_view keys;
};

inline Input split_input(std::string_view input) {
    const size_t split = input.rfind('\0');
    if (split == std::string_view::npos) return {input, {}};
    return {input.substr(0, split), input.substr(split + 1)};
}

// A text as a document: LF ends a line, CR is dropped, and lines that would not fit in an image are left off.
inline std::unique_ptr<DocumentImage> document_from(std::string_view text) {
    std::vector<uint8_t> stored;
    uint32_t lines = 0;
    size_t line_start = 0;
    for (const char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            stored.push_back('\r');
            stored.push_back('\n');
            ++lines;
            if (stored.size() + 2 * (lines + 1) > max_text_and_table) {
                stored.resize(line_start);
                break;
            }
            line_start = stored.size();
            continue;
        }
        stored.push_back(static_cast<uint8_t>(c));
    }
    stored.resize(line_start);  // an unfinished last line is dropped
    auto image = std::make_unique<DocumentImage>();
    constexpr std::string_view title = "FUZZED DOCUMENT";
    write_stored_fields(*image, {reinterpret_cast<const uint8_t*>(title.data()), title.size()});
    write_text_and_line_table(*image, stored);
    return image;
}

// Edits of the stored fields, taken from the front of an input: a count byte, then four bytes an edit:
// a row of the layout table, the byte's offset in it (low byte first) and its value, each taken modulo
// what it picks from. Any byte of any stored field can so be varied.
struct FieldEdits {
    std::string_view edits;
    std::string_view rest;  // the input after the edits
};

inline constexpr size_t field_edit_bytes = 4;

inline FieldEdits split_field_edits(std::string_view input) {
    if (input.empty()) return {{}, input};
    const size_t bytes = std::min<size_t>(field_edit_bytes * static_cast<uint8_t>(input[0]), input.size() - 1);
    return {input.substr(1, bytes), input.substr(1 + bytes)};
}

inline void apply_field_edits(DocumentImage& image, std::string_view edits) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(edits[i]); };
    for (size_t i = 0; i + field_edit_bytes <= edits.size(); i += field_edit_bytes) {
        const LayoutRow& row = layout_table[byte(i) % layout_table.size()];
        const auto offset = static_cast<uint16_t>((byte(i + 1) | byte(i + 2) << 8) % row.width);
        image.set_byte(static_cast<uint16_t>(row.address + offset), byte(i + 3));
    }
}

// The viewer only ever runs images that the reader accepts; others are no input for it.
inline bool reader_accepts(const DocumentImage& image) { return !find_image_fault(image_file_bytes(image)); }

// A headless run winds down with Esc keys. A key table in which Esc's scan code does not select the
// quit slot makes a document that no key leaves; the player abandons such a viewer, which a checked
// run (on the viewer's own thread) cannot do, so such tables are no input either.
inline bool esc_quits(const DocumentImage& image) {
    constexpr size_t quit_position = 4;  // slot 5
    const auto table = image.bytes(field::key_scan_table);
    const auto first_esc = std::ranges::find(table, pc_key::esc.scan);
    return first_esc != table.end() && first_esc - table.begin() == static_cast<std::ptrdiff_t>(quit_position);
}

// Images a fuzzed run is made of.
inline bool runnable(const DocumentImage& image) { return reader_accepts(image) && esc_quits(image); }

// Files the viewer writes land in a scratch folder of their own in the temporary directory, which goes
// with all it holds when the fuzzer ends its runs (a crash leaves it, beside the crashing input).
inline void enter_scratch_folder() {
    static std::string folder = (std::filesystem::temp_directory_path() / "selfdoc-fuzz-viewer-XXXXXX").string();
    if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) std::abort();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
}

// A broken invariant, or an end other than the three a run can have, is a crash for the fuzzer.
inline void check_run(const invariants::CheckedRun& run) {
    if (!run.fault.empty()) {
        std::fprintf(stderr, "fuzz_viewer: %s\n", run.fault.c_str());
        std::abort();
    }
    if (!run.end.empty() && run.end != "exit" && run.end != "blocked" && run.end != "ticks") {
        std::fprintf(stderr, "fuzz_viewer: the run ended as '%s'\n", run.end.c_str());
        std::abort();
    }
}

}  // namespace selfdoc::fuzzing
