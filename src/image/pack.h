// Building image files: a text packed into a new document image, and a loaded image written back as a file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layout/document_image.h"
#include "text/text_encoding.h"

namespace selfdoc {

// A one-byte field that `--set NAME=VALUE` may give a stored value other than its default.
struct FieldSetting {
    Field<uint8_t> field;
    uint8_t value;
};

struct PackOptions {
    std::string name;                  // the input as the user named it: starts every error message
    std::optional<std::string> title;  // UTF-8 (or CP437 when not valid UTF-8); default: the base name of `name`
    TextEncoding encoding = TextEncoding::automatic;
    std::optional<std::vector<uint8_t>> notice;  // the notice file's contents (up to five lines); default: ours
    std::string notice_name;                     // the notice file as named, for its error messages
    std::vector<FieldSetting> settings;          // applied in order after the stored defaults
    bool native = false;                         // the command writes a native executable from the MZ file
    bool plain = false;                          // every tilde of the text stays a tilde (each is stored doubled)
    int tab_stop = 8;                            // tabs expand to the next multiple of this many columns; 0 keeps them
    bool substitute = false;                     // characters CP437 lacks get stand-ins instead of refusing the text
    bool lone_cr_ends_line = false;              // a CR without its LF ends the line instead of refusing the text
};

struct PackResult {
    std::vector<uint8_t> file;  // the MZ image file; empty on error
    std::string error;  // one line naming the file, e.g. "NOTES.TXT: line 7: a carriage return without a line feed"
    size_t substituted = 0;  // characters given a stand-in (with `substitute`)
    size_t lacking = 0;      // characters CP437 lacks that the text was refused for (without `substitute`)
    bool ok() const { return error.empty(); }
};

// A text packed into an image in memory, for a caller that views or plays it at once.
struct PackedImage {
    std::unique_ptr<DocumentImage> image;  // null on error
    std::string error;                     // as PackResult's
    size_t substituted = 0;
    size_t lacking = 0;
};

// Packs `input` (a text) into an image: the stored text, its LineTable, every field at its stored
// value, the title centred, the banner with the notice, the 16-bit viewer in the code areas
// (src/image/dos_viewer.h), then the settings. A text whose text and LineTable pass
// max_text_and_table is refused with both sizes.
PackedImage pack_image(std::span<const uint8_t> input, const PackOptions& options);

// The same as an MZ image file.
PackResult pack_document(std::span<const uint8_t> input, const PackOptions& options);

// The MZ file of an image that satisfies the stored layout (one loaded or packed): the header for
// 1668h + L + 2N image bytes, then those bytes from load address 0100h. The size is bounded to the segment.
std::vector<uint8_t> image_file_bytes(const DocumentImage& image);

struct SettingParse {
    std::optional<FieldSetting> setting;
    std::string error;  // e.g. "unknown field 'colour'", when setting is empty
};

// Parses "NAME=VALUE" for one of text_attribute, direct_video, restricted_keys, pending_marker,
// pending_search, auto_scroll_request, hide_text. VALUE is decimal or 0x-prefixed hexadecimal, 0 to 255;
// for pending_marker a single digit is the marker's digit character ("5" stores 35h).
SettingParse parse_field_setting(std::string_view text);

// The names parse_field_setting accepts, comma-separated, for help texts and messages.
std::string settable_field_names();

}  // namespace selfdoc
