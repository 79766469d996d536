// Where the commands find their document: a file, standard input, a native executable, or what this
// executable carries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/document_file.h"
#include "host/host_file.h"

namespace selfdoc::cli {

// The operand that names standard input, and the name its messages use.
inline constexpr std::string_view standard_input_operand = "-";
inline constexpr std::string_view standard_input_name = "standard input";

// The bytes of FILE ("-": standard input), with messages that name it as the user did.
FileBytes operand_bytes(const std::string& path);

// The bytes of the image file that FILE is or carries: a native executable's appended image, else
// the whole file ("-": standard input).
FileBytes image_file_of(const std::string& path);

// FILE as the viewer and the player take it ("-": standard input): a native executable's image, an
// image, or any other file as a text packed on the fly, each character CP437 lacks given a stand-in;
// `text` says how a text is packed. Standard input is a plain text unless `text` asks for its markup.
LoadedDocument document_of(const std::string& path, const TextLoading& text = {});

// The same for a file that must be a regular file (what watch follows): it is opened without waiting,
// and a FIFO, a device or a folder at `path` is refused by what it is, never read.
LoadedDocument regular_document_of(const std::string& path, const TextLoading& text = {});

// The document this executable carries (a native executable's), if it carries one.
std::optional<LoadedDocument> carried_document();
// What `selfdoc` alone shows: the document this executable carries, else the built-in sample.
LoadedDocument own_document();

}  // namespace selfdoc::cli
