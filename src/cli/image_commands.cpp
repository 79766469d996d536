// The image subcommands: pack a text into an image file, unpack an image's text, and show an image's info.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "authoring/web_page.h"
#include "cli/command_line.h"
#include "cli/document_source.h"
#include "cli/messages.h"
#include "cli/option_values.h"
#include "cli/subcommands.h"
#include "host/host_file.h"
#include "host/native_image.h"
#include "image/image_info.h"
#include "image/image_reader.h"
#include "image/pack.h"
#include "text/cp437.h"

namespace selfdoc::cli {
namespace {

// Carries out pack, unpack and info, which parse their line, read the input and then write a
// result whose success decides the exit code. While parse_command runs, the option functions fill
// a PackLine or an ImageLine and return an error text, empty when the value is good. pack reads
// through operand_bytes, or through image_file_of for a web page, and pack_to then picks the kind
// of output; unpack and info take their image from image_file_of, so a native executable works
// there too. Bytes for standard output are flushed by finish_standard_output, so a failed write
// there changes the exit code.
constexpr std::string_view standard_output_name = "-";

struct PackLine {
    PackOptions options;
    // Unset until -o is given. pack_command refuses an unset output, although write_output would
    // take it for standard output.
    std::optional<std::string> output;
    std::optional<std::string> notice_file;
    bool html = false;    // a web page instead of an image file
    bool markup = false;  // --markup: as without --plain, the text's tildes are its markup
};

// The match is exact and case-sensitive: utf-8 is accepted, UTF-8 is not.
std::optional<TextEncoding> encoding_named(std::string_view name) {
    if (name == "utf8" || name == "utf-8") return TextEncoding::utf8;
    if (name == "cp437") return TextEncoding::cp437;
    return std::nullopt;
}

// The error text in take_title and the help of --title spell out 80 themselves, so a new limit has
// to be changed there too.
constexpr size_t title_limit = 80;  // the characters the title bar holds

std::string take_title(PackLine& line, const std::string& value) {
    // The length is counted in CP437 bytes, one for each character, not in the UTF-8 bytes of the
    // argument: 80 accented letters fit although they take 160 bytes as UTF-8. A title that does
    // not convert is not refused here but stored as it was given.
    const TextResult title = cp437_from_line(value);
    if (title.ok() && title.bytes.size() > title_limit)
        return "--title: '" + value + "' has " + std::to_string(title.bytes.size()) + " characters; at most 80 fit";
    line.options.title = value;
    return {};
}

std::string take_encoding(PackLine& line, const std::string& value) {
    const auto encoding = encoding_named(value);
    if (!encoding) return "--encoding: unknown encoding '" + value + "'; use utf8 or cp437";
    line.options.encoding = *encoding;
    return {};
}

std::string take_setting(PackLine& line, const std::string& value) {
    const auto parsed = parse_field_setting(value);
    if (!parsed.setting) return "--set: " + parsed.error;
    // Settings add up in the order given; a field named twice is stored twice, with no check for
    // it here.
    line.options.settings.push_back(*parsed.setting);
    return {};
}

// clang-format off
constexpr Option<PackLine> pack_options[] = {
    {"--output", "-o", "OUT", "the image file to write; - writes it to standard output",
     [](PackLine& line, const std::string& value) { line.output = value; return std::string(); }},
    {"--title", "", "T", "the title shown centred on row 0, at most 80 characters\n(default: TEXT's file name)",
     take_title},
    {"--encoding", "", "utf8|cp437",
     "utf8 converts to CP437 and refuses characters it lacks (see --substitute);\ncp437 keeps the bytes (default: utf8 when TEXT is valid UTF-8)",
     take_encoding},
    {"--notice", "", "FILE", "up to five lines for the banner that a listing of the file shows",
     [](PackLine& line, const std::string& value) { line.notice_file = value; return std::string(); }},
    {"--set", "", "NAME=VALUE",
     "a stored one-byte field: text_attribute, direct_video,\nrestricted_keys, pending_marker, pending_search,\n"
     "auto_scroll_request, hide_text; VALUE decimal or 0x hex,\nfor pending_marker also a digit character (5 means marker 5)",
     take_setting},
    {"--native", "", "", "write a Linux self-displaying executable instead",
     [](PackLine& line, const std::string&) { line.options.native = true; return std::string(); }},
    {"--plain", "", "", "every tilde of the text stays a tilde (each is stored doubled),\nso nothing in it acts as markup",
     [](PackLine& line, const std::string&) { return take_text_reading(line.options.plain, line.markup); }},
    {"--markup", "", "", "the text's tildes are its markup, as without --plain",
     [](PackLine& line, const std::string&) { return take_text_reading(line.markup, line.options.plain); }},
    {"--tabs", "", "N", "tabs reach the next multiple of N columns (default 8; 0 keeps them)",
     [](PackLine& line, const std::string& value) { return take_tab_stop(line.options.tab_stop, value); }},
    {"--substitute", "", "", "give characters CP437 lacks a close stand-in (or ?) instead of\nrefusing the text",
     [](PackLine& line, const std::string&) { line.options.substitute = true; return std::string(); }},
    {"--html", "", "", "write one self-contained web page that shows the document;\nTEXT may also be an image",
     [](PackLine& line, const std::string&) { line.html = true; return std::string(); }},
};

constexpr CommandSyntax<PackLine> pack_syntax{
    "pack", "pack TEXT -o OUT [options]",
    "Builds a self-displaying document image (a DOS MZ executable) from the text file TEXT\n"
    "(- reads standard input).\n"
    "Line ends may be LF or CR LF; a final line end is added when missing.\n",
    "TEXT", 1, 1, pack_options};
// clang-format on

struct ImageLine {
    std::optional<std::string> output;
    // Has no effect when the text goes to a terminal, since unpacked_text tests for that first.
    bool utf8 = false;
    bool areas = false;  // info: the table of the code areas too
};

// clang-format off
constexpr Option<ImageLine> unpack_options[] = {
    {"--output", "-o", "FILE", "write to FILE instead of standard output (- is standard output)",
     [](ImageLine& line, const std::string& value) { line.output = value; return std::string(); }},
    {"--utf8", "", "", "convert the CP437 text to UTF-8 (line ends and NUL bytes kept)",
     [](ImageLine& line, const std::string&) { line.utf8 = true; return std::string(); }},
};

constexpr CommandSyntax<ImageLine> unpack_syntax{
    "unpack", "unpack IMAGE [-o FILE] [--utf8]",
    "Writes the text stored in IMAGE (an image file or a native self-displaying executable), byte for\n"
    "byte, to FILE or to standard output. To a terminal it writes the text as --utf8 does, each\n"
    "control byte as its glyph and NUL as a space.\n",
    "IMAGE", 1, 1, unpack_options};

constexpr Option<ImageLine> info_options[] = {
    {"--areas", "", "", "also a table of the code areas: their sizes, and the bytes our DOS viewer uses",
     [](ImageLine& line, const std::string&) { line.areas = true; return std::string(); }},
};

constexpr CommandSyntax<ImageLine> info_syntax{
    "info", "info IMAGE [--areas]",
    "Shows IMAGE's title, text length, lines, line table, text attribute, flags, the code it carries\n"
    "and file size, and whether it is a valid image (exit code 2 when it is not). For a native\n"
    "self-displaying executable it shows the image it carries.\n",
    "IMAGE", 1, 1, info_options};
// clang-format on

bool is_standard_output(const std::optional<std::string>& path) { return !path || *path == standard_output_name; }

// True when `output` names the file `input` is (so writing it would destroy what is read).
bool is_same_file(const std::string& input, const std::optional<std::string>& output) {
    // Must come first: it also covers an unset output, which the stat call below would
    // dereference. The comparison is by device and inode, so another spelling of the path, a
    // symbolic link or a hard link to the input is caught as well. An output that does not exist
    // yet fails its stat and counts as a different file.
    if (is_standard_output(output)) return false;
    // clang-format off
    struct stat in {}, out {};
    // clang-format on
    return stat(input.c_str(), &in) == 0 && stat(output->c_str(), &out) == 0 && in.st_dev == out.st_dev &&
           in.st_ino == out.st_ino;
}

int write_output(const std::optional<std::string>& path, std::span<const uint8_t> bytes) {
    if (is_standard_output(path)) {
        // The result can be dropped because write_all keeps the cause of the first failure and
        // finish_standard_output reports it after the flush.
        write_all(stdout, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        return finish_standard_output(exit_ok);
    }
    const auto error = write_file_bytes(*path, bytes);
    // An empty error text means that the file was written.
    return error.empty() ? exit_ok : bad_input(error);
}

// The text as a terminal may show it: its line ends (always CR LF in a valid image) as they are, NUL
// as a space, every other byte as its glyph, so that no byte of the document acts on the terminal.
std::string text_for_terminal(std::span<const uint8_t> text) {
    std::string out;
    // Only a first estimate: a glyph beyond ASCII takes two or three bytes in UTF-8, so a text
    // full of box-drawing characters still makes the string grow.
    out.reserve(text.size() + text.size() / 2);
    for (const uint8_t b : text) {
        // Line ends must skip the glyph table, where 0x0D and 0x0A have pictures of their own. An
        // escape byte, 0x1B, does go through it and comes out as a left arrow, which a terminal
        // just prints.
        if (b == '\r' || b == '\n') out.push_back(static_cast<char>(b));
        else append_utf8(out, cp437_glyph(b));
    }
    return out;
}

// Chooses the form of the text by where it goes. A terminal gets glyphs with or without --utf8; a
// file or a pipe gets UTF-8 only on request and otherwise the stored bytes unchanged, so
// redirecting the output can change what is written.
std::string unpacked_text(std::span<const uint8_t> text, const ImageLine& line) {
    if (is_standard_output(line.output) && isatty(STDOUT_FILENO)) return text_for_terminal(text);
    if (line.utf8) return utf8_from_cp437(text, ControlBytes::keep_line_bytes);
    return {text.begin(), text.end()};
}

// What to do about the characters CP437 lacks that a text was refused for, after the first one's place.
std::string lacking_hint(size_t lacking) {
    // pack_command appends this to every packing error, so a failure that has nothing to do with
    // lacking characters needs the empty hint.
    if (lacking == 0) return {};
    if (lacking == 1) return "; --substitute gives it a stand-in, and selfdoc lint lists what else to fix";
    return "; " + std::to_string(lacking) +
           " characters in all that CP437 lacks: --substitute gives them stand-ins, and selfdoc lint lists them";
}

// Looks at the signature only, with the size tested before the bytes are indexed; the full check
// is left to read_image_file. A text that happens to begin with MZ is therefore taken for an image
// when a page is asked for.
bool is_image_file(std::span<const uint8_t> bytes) { return bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z'; }

// The page for an image file, checked by the reader first: a bad one is refused, as every command does.
int write_web_page(const PackLine& line, std::span<const uint8_t> image_file) {
    const auto loaded = read_image_file(image_file, line.options.name);
    if (!loaded.image) return bad_input(loaded.error);
    // web_page_parts is dereferenced without a test, which relies on pack_command having ended
    // earlier when the build has no web viewer. The reader's check above must also come first,
    // since the title is taken from the loaded image.
    const std::string page = web_page(*web_page_parts(), image_file, document_title(*loaded.image));
    return write_output(line.output, {reinterpret_cast<const uint8_t*>(page.data()), page.size()});
}

// The order of the tests matters. A web page is text and leaves before the terminal test, so it
// may be shown on a terminal, while image bytes may not. The native case comes last because it
// needs a real path: write_native_executable is given the output's name, not a stream.
int pack_to(const PackLine& line, const PackResult& packed) {
    if (line.html) return write_web_page(line, packed.file);
    // An image's bytes would act on a terminal as control sequences: it goes to a file or a pipe only.
    if (is_standard_output(line.output) && isatty(STDOUT_FILENO))
        return usage_error("pack", "-o - would write the image to a terminal; send it to a file or a pipe");
    if (!line.options.native) return write_output(line.output, packed.file);
    if (is_standard_output(line.output)) return usage_error("pack", "--native needs a file to write with -o");
    const auto error = write_native_executable("/proc/self/exe", packed.file, *line.output);
    return error.empty() ? exit_ok : bad_input(error);
}

}  // namespace

// Refuses bad option combinations before any input is read, then takes one of two ways: with
// --html an input that is already an image goes straight to the page, and anything else is packed
// first and handed to pack_to.
int pack_command(Args args) {
    auto [line, operands, ended] = parse_command(pack_syntax, args);
    if (ended) return *ended;
    if (!line.output) return usage_error("pack", "missing -o OUT");
    if (line.html && line.options.native) return usage_error("pack", "--html and --native cannot be combined");
    if (line.html && !web_page_parts()) {
        std::fputs("selfdoc pack: this build has no web viewer (it was built without emscripten)\n", stderr);
        return exit_usage;
    }
    const auto& text_path = operands[0];
    // Has to happen before the output is opened for writing, which would otherwise replace the
    // text being packed.
    if (is_same_file(text_path, line.output)) return usage_error("pack", "-o names TEXT itself: " + text_path);
    // A page shows an image as it is, or the one a native executable carries; anything else is a text.
    const auto input = line.html ? image_file_of(text_path) : operand_bytes(text_path);
    if (!input.ok()) return bad_input(input.error);
    line.options.name = text_path == standard_input_operand ? std::string(standard_input_name) : text_path;
    // Leaves before the notice is read and before pack_document, so options such as --title,
    // --notice and --set have no effect on an input that is already an image.
    if (line.html && is_image_file(input.bytes)) return write_web_page(line, input.bytes);
    if (line.notice_file) {
        auto notice = read_file_bytes(*line.notice_file);
        if (!notice.ok()) return bad_input(notice.error);
        // The bytes are moved out of notice, so its error has to be tested before this and its
        // bytes not used after it.
        line.options.notice = std::move(notice.bytes);
        line.options.notice_name = *line.notice_file;
    }
    const auto packed = pack_document(input.bytes, line.options);
    if (!packed.ok()) return bad_input(packed.error + lacking_hint(packed.lacking));
    const int code = pack_to(line, packed);
    if (code == exit_ok) report_replaced(packed.substituted);
    return code;
}

int unpack_command(Args args) {
    auto [line, operands, ended] = parse_command(unpack_syntax, args);
    if (ended) return *ended;
    const std::string& path = operands[0];
    if (is_same_file(path, line.output)) return usage_error("unpack", "-o names IMAGE itself: " + path);
    const auto file = image_file_of(path);
    if (!file.ok()) return bad_input(file.error);
    // The path is passed along to name the file in messages. Nothing is written until the reader
    // has accepted the image, so a bad one leaves an existing output file untouched.
    const auto loaded = read_image_file(file.bytes, path);
    if (!loaded.image) return bad_input(loaded.error);
    const auto text = loaded.image->bytes(Block{field::text_address, loaded.image->get(field::text_length)});
    // Kept in a named variable because write_output receives only a view of its bytes.
    const std::string out = unpacked_text(text, line);
    return write_output(line.output, {reinterpret_cast<const uint8_t*>(out.data()), out.size()});
}

int info_command(Args args) {
    auto [line, operands, ended] = parse_command(info_syntax, args);
    if (ended) return *ended;
    const std::string& path = operands[0];
    const auto file = image_file_of(path);
    if (!file.ok()) return bad_input(file.error);
    const auto info = describe_image_file(file.bytes, path);
    // The report can quote text from the image, so its control characters are escaped while its
    // own newlines stay.
    write_all(stdout, shown_safely(info.report, true));
    if (line.areas) write_all(stdout, describe_code_areas(file.bytes));
    // Flushed before the fault is printed, so that the report comes out ahead of the message on
    // standard error. A fault then decides the exit code, even when the report was written in
    // full.
    const int code = finish_standard_output(exit_ok);
    if (info.fault) return bad_input(path + ": " + *info.fault);
    return code;
}

}  // namespace selfdoc::cli
