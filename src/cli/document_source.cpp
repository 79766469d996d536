// Finding a command's document: files and standard input read once, native executables by their trailer.
#include "cli/document_source.h"

#include <unistd.h>

#include "cli/sample_document.h"
#include "host/native_image.h"
#include "image/image_reader.h"

namespace selfdoc::cli {
namespace {

std::string name_of(const std::string& path) {
    return path == standard_input_operand ? std::string(standard_input_name) : path;
}

// The path to read for FILE: standard input through its descriptor's name.
constexpr std::string_view standard_input_path = "/dev/stdin";

std::string readable_path(const std::string& path) {
    return path == standard_input_operand ? std::string(standard_input_path) : path;
}

// A file's messages name the file as the user gave it.
FileBytes renamed(FileBytes file, const std::string& path) {
    if (path == standard_input_operand && file.error.starts_with(standard_input_path))
        file.error.replace(0, standard_input_path.size(), standard_input_name);
    return file;
}

}  // namespace

FileBytes operand_bytes(const std::string& path) { return renamed(read_file_bytes(readable_path(path)), path); }

FileBytes image_file_of(const std::string& path) {
    if (path != standard_input_operand) {
        AppendedImage appended = read_appended_image(path);
        if (!appended.error.empty()) return {{}, appended.error};
        if (!appended.bytes.empty()) return {std::move(appended.bytes), {}};
    }
    FileBytes file = operand_bytes(path);
    if (!file.ok()) return file;
    const ImageBytes image = image_bytes_of(file.bytes, name_of(path));
    if (!image.error.empty()) return {{}, image.error};
    return {std::vector<uint8_t>(image.bytes.begin(), image.bytes.end()), {}};
}

LoadedDocument document_of(const std::string& path, const TextLoading& text) {
    if (path != standard_input_operand) return load_document_file(path, text);
    const FileBytes file = operand_bytes(path);
    if (!file.ok()) return {nullptr, file.error};
    // Standard input is a plain text unless --markup says it is a document, as a pager reads it.
    TextLoading piped = text;
    piped.plain = !text.markup;
    return load_document_bytes(file.bytes, name_of(path), piped);
}

LoadedDocument regular_document_of(const std::string& path, const TextLoading& text) {
    const FileBytes file = read_regular_file(path);
    if (!file.ok()) return {nullptr, file.error};
    return load_document_bytes(file.bytes, path, text);
}

std::optional<LoadedDocument> carried_document() {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self);
    const std::string name = length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string("selfdoc");
    return load_carried_document("/proc/self/exe", name);
}

LoadedDocument own_document() {
    std::optional<LoadedDocument> carried = carried_document();
    return carried ? std::move(*carried) : sample_document();
}

}  // namespace selfdoc::cli
