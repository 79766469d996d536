// The image subcommands: pack a text into an image file, unpack an image's text, and show an image's info.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/subcommands.h"
#include "image/host_file.h"
#include "image/image_info.h"
#include "image/image_reader.h"
#include "image/native_image.h"
#include "image/pack.h"
#include "front/web_page.h"

namespace selfdoc::cli {
namespace {

constexpr const char* pack_help =
    "usage: selfdoc pack TEXT -o OUT [options]\n"
    "Builds a self-displaying document image (a DOS MZ executable) from the text file TEXT.\n"
    "Line ends may be LF or CR LF; a final line end is added when missing.\n"
    "\n"
    "  -o, --output OUT        the image file to write\n"
    "  --title T               the title shown centred on row 0 (default: TEXT's file name)\n"
    "  --encoding utf8|cp437   utf8 converts to CP437 and refuses characters it lacks;\n"
    "                          cp437 keeps the bytes (default: utf8 when TEXT is valid UTF-8)\n"
    "  --notice FILE           up to five lines for the banner that a listing of the file shows\n"
    "  --set NAME=VALUE        a stored one-byte field: text_attribute, direct_video,\n"
    "                          restricted_keys, pending_marker, pending_search,\n"
    "                          auto_scroll_request, hide_text; VALUE decimal or 0x hex,\n"
    "                          for pending_marker also a digit character (5 means marker 5)\n"
    "  --native                write a Linux self-displaying executable instead\n"
    "  --html                  write one self-contained web page that shows the document;\n"
    "                          TEXT may also be an image file\n"
    "  -h, --help              this text\n";

constexpr const char* unpack_help =
    "usage: selfdoc unpack IMAGE [-o FILE] [--utf8]\n"
    "Writes the text stored in IMAGE, byte for byte, to FILE or to standard output.\n"
    "\n"
    "  -o, --output FILE   write to FILE instead of standard output\n"
    "  --utf8              convert the CP437 text to UTF-8 (line ends and NUL bytes kept)\n"
    "  -h, --help          this text\n";

constexpr const char* info_help =
    "usage: selfdoc info IMAGE\n"
    "Shows IMAGE's title, text length, lines, line table, text attribute, flags and file size,\n"
    "and whether it is a valid image (exit code 2 when it is not).\n"
    "\n"
    "  -h, --help   this text\n";

int usage_error(const char* command, const std::string& message) {
    std::fprintf(stderr, "selfdoc %s: %s\nTry 'selfdoc %s --help'.\n", command, message.c_str(), command);
    return exit_usage;
}

int bad_input(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return exit_bad_input;
}

// The words of a subcommand, read one option or operand at a time.
class Words {
public:
    explicit Words(Args args) : args_(args) {}
    bool done() const { return next_ == args_.size(); }
    std::string_view take() { return args_[next_++]; }
    // The value of the option just taken, or nullopt when the words end.
    std::optional<std::string> value() {
        if (done()) return std::nullopt;
        return std::string(take());
    }

private:
    Args args_;
    size_t next_ = 0;
};

struct CommandLine {
    bool help = false;
    std::vector<std::string> operands;
    std::optional<std::string> output;
    std::string error;  // a usage error, when not empty
};

struct PackLine : CommandLine {
    PackOptions options;
    bool html = false;  // a web page instead of an image file
    std::optional<std::string> notice_file;
};

bool is_option(std::string_view word) { return word.size() > 1 && word[0] == '-'; }

// The options every subcommand shares: help, -o, and operands ("--" ends the options).
bool take_common(std::string_view word, Words& words, CommandLine& line, bool& options_ended) {
    if (options_ended || !is_option(word)) {
        line.operands.emplace_back(word);
    } else if (word == "--") {
        options_ended = true;
    } else if (word == "-h" || word == "--help") {
        line.help = true;
    } else if (word == "-o" || word == "--output") {
        line.output = words.value();
        if (!line.output) line.error = std::string(word) + " needs a file name";
    } else {
        return false;
    }
    return true;
}

std::optional<TextEncoding> encoding_named(std::string_view name) {
    if (name == "utf8" || name == "utf-8") return TextEncoding::utf8;
    if (name == "cp437") return TextEncoding::cp437;
    return std::nullopt;
}

void take_pack_option(std::string_view word, Words& words, PackLine& line) {
    if (word == "--native") {
        line.options.native = true;
        return;
    }
    if (word == "--html") {
        line.html = true;
        return;
    }
    if (word != "--title" && word != "--encoding" && word != "--notice" && word != "--set") {
        line.error = "unknown option " + std::string(word);
        return;
    }
    const auto value = words.value();
    if (!value) {
        line.error = std::string(word) + " needs a value";
    } else if (word == "--title") {
        line.options.title = *value;
    } else if (word == "--notice") {
        line.notice_file = *value;
    } else if (word == "--encoding") {
        const auto encoding = encoding_named(*value);
        if (!encoding) line.error = "unknown encoding '" + *value + "'; use utf8 or cp437";
        else line.options.encoding = *encoding;
    } else {
        const auto parsed = parse_field_setting(*value);
        if (!parsed.setting) line.error = "--set: " + parsed.error;
        else line.options.settings.push_back(*parsed.setting);
    }
}

PackLine parse_pack(Args args) {
    PackLine line;
    Words words(args);
    bool options_ended = false;
    while (!words.done() && line.error.empty()) {
        const auto word = words.take();
        if (!take_common(word, words, line, options_ended)) take_pack_option(word, words, line);
    }
    if (line.help || !line.error.empty()) return line;
    if (line.operands.size() != 1) line.error = line.operands.empty() ? "missing TEXT" : "more than one TEXT";
    else if (!line.output) line.error = "missing -o OUT";
    else if (line.html && line.options.native) line.error = "--html and --native cannot be combined";
    return line;
}

// The words of unpack and info: one IMAGE, -o when `takes_output`, --utf8 when `utf8` is given.
CommandLine parse_image_operand(Args args, bool takes_output, bool* utf8) {
    CommandLine line;
    Words words(args);
    bool options_ended = false;
    while (!words.done() && line.error.empty()) {
        const auto word = words.take();
        const bool output_word = word == "-o" || word == "--output";
        if (utf8 && word == "--utf8" && !options_ended) *utf8 = true;
        else if ((output_word && !takes_output && !options_ended) || !take_common(word, words, line, options_ended))
            line.error = "unknown option " + std::string(word);
    }
    if (line.help || !line.error.empty()) return line;
    if (line.operands.size() != 1) line.error = line.operands.empty() ? "missing IMAGE" : "more than one IMAGE";
    return line;
}

int write_output(const std::optional<std::string>& path, std::span<const uint8_t> bytes) {
    if (!path) {
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        return std::fflush(stdout) == 0 ? exit_ok : bad_input("standard output: cannot be written");
    }
    const auto error = write_file_bytes(*path, bytes);
    return error.empty() ? exit_ok : bad_input(error);
}

// The page for an image file, checked by the reader first (a bad one is refused, as every command does).
int write_web_page(const PackLine& line, const WebPageParts& parts, std::span<const uint8_t> image_file) {
    const auto loaded = read_image_file(image_file, line.operands[0]);
    if (!loaded.image) return bad_input(loaded.error);
    const std::string page = web_page(parts, image_file, document_title(*loaded.image));
    return write_output(line.output, {reinterpret_cast<const uint8_t*>(page.data()), page.size()});
}

}  // namespace

int pack_command(Args args) {
    auto line = parse_pack(args);
    if (line.help) return std::fputs(pack_help, stdout), exit_ok;
    if (!line.error.empty()) return usage_error("pack", line.error);
    const auto web_parts = web_page_parts();
    if (line.html && !web_parts) {
        std::fputs("selfdoc pack: this build has no web viewer (it was built without emscripten)\n", stderr);
        return exit_usage;
    }
    const auto& text_path = line.operands[0];
    const auto input = read_file_bytes(text_path);
    if (!input.ok()) return bad_input(input.error);
    line.options.name = text_path;
    if (line.notice_file) {
        auto notice = read_file_bytes(*line.notice_file);
        if (!notice.ok()) return bad_input(notice.error);
        line.options.notice = std::move(notice.bytes);
        line.options.notice_name = *line.notice_file;
    }
    const bool image_input = input.bytes.size() >= 2 && input.bytes[0] == 'M' && input.bytes[1] == 'Z';
    if (line.html && image_input) return write_web_page(line, *web_parts, input.bytes);
    const auto packed = pack_document(input.bytes, line.options);
    if (!packed.ok()) return bad_input(packed.error);
    if (line.html) return write_web_page(line, *web_parts, packed.file);
    if (line.options.native) {
        const auto error = write_native_executable("/proc/self/exe", packed.file, *line.output);
        return error.empty() ? exit_ok : bad_input(error);
    }
    return write_output(line.output, packed.file);
}

int unpack_command(Args args) {
    bool utf8 = false;
    const auto line = parse_image_operand(args, true, &utf8);
    if (line.help) return std::fputs(unpack_help, stdout), exit_ok;
    if (!line.error.empty()) return usage_error("unpack", line.error);
    const auto file = read_file_bytes(line.operands[0]);
    if (!file.ok()) return bad_input(file.error);
    const auto loaded = read_image_file(file.bytes, line.operands[0]);
    if (!loaded.image) return bad_input(loaded.error);
    const auto text = loaded.image->bytes(Block{field::text_address, loaded.image->get(field::text_length)});
    if (!utf8) return write_output(line.output, text);
    const auto converted = utf8_from_cp437(text, ControlBytes::keep_line_bytes);
    return write_output(line.output, {reinterpret_cast<const uint8_t*>(converted.data()), converted.size()});
}

int info_command(Args args) {
    const auto line = parse_image_operand(args, false, nullptr);
    if (line.help) return std::fputs(info_help, stdout), exit_ok;
    if (!line.error.empty()) return usage_error("info", line.error);
    const auto file = read_file_bytes(line.operands[0]);
    if (!file.ok()) return bad_input(file.error);
    const auto info = describe_image_file(file.bytes, line.operands[0]);
    std::fputs(info.report.c_str(), stdout);
    if (info.fault) return bad_input(line.operands[0] + ": " + *info.fault);
    return exit_ok;
}

}  // namespace selfdoc::cli
