// Loading a document for viewing or playing: an image file as it is, any other file packed on the fly.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "image/image_reader.h"

namespace selfdoc {

// How a text is packed on the fly. Characters CP437 lacks always get their stand-ins, and a carriage
// return alone ends a line.
struct TextLoading {
    bool plain = false;   // --plain: every tilde stays a tilde
    int tab_stop = 8;     // 0 keeps tabs as they are
    bool markup = false;  // --markup: the text is a document, whatever its tildes
};

// A text read neither plain nor as markup by the caller's word is a document unless it holds a slip of
// the markup (render/markup_reading.h): a tilde the markup would swallow without meaning to. Then it is
// read plain, and the LoadedDocument names the first slip.
//
// The file is opened once and read once. A file the segment holds is read into a segment whole: an
// image is validated and loaded where it lies, a native executable gives the image it carries, a text
// is packed on the fly. Of a larger file only the head and trailer are read first, then what they show
// is needed: the image a native executable carries (straight into the segment), or the whole of a text.
// A program that carries no document, a file with NUL bytes near its start and files of the common
// binary formats are refused: "NAME: a binary file, not a text".
LoadedDocument load_document_file(const std::string& path, const TextLoading& text = {});
LoadedDocument load_document_bytes(std::span<const uint8_t> bytes, std::string_view name, const TextLoading& text = {});

// The document that the executable at `path` carries, named `name` in messages; nothing when it
// carries none (a plain program), an error when what it carries is damaged.
std::optional<LoadedDocument> load_carried_document(const std::string& path, std::string_view name);

}  // namespace selfdoc
