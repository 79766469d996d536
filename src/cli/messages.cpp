// Messages of the selfdoc command made safe for a terminal, and the check that standard output took them.
#include "cli/messages.h"

#include <cerrno>
#include <cstring>

#include "cli/subcommands.h"
#include "text/text_encoding.h"

namespace selfdoc::cli {
namespace {

// The characters that change how a terminal shows what follows them: C0, DEL, C1, and the marks and
// embeddings that reorder bidirectional text (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069).
bool is_control(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// The cause of the first write to fail, kept for the message, since later calls may change errno.
int first_write_error = 0;

void append_hex(std::string& out, const char* prefix, unsigned value, int digits) {
    static constexpr char hex[] = "0123456789ABCDEF";
    out += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(hex[value >> shift & 0xF]);
}

}  // namespace

std::string shown_safely(std::string_view text, bool keep_newlines) {
    const std::span<const uint8_t> bytes{reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < bytes.size();) {
        const size_t start = pos;
        const auto cp = decode_utf8(bytes, pos);
        if (!cp) {
            append_hex(out, "\\x", bytes[pos++], 2);
        } else if (*cp == '\n' && keep_newlines) {
            out.push_back('\n');
        } else if (!is_control(*cp)) {
            out.append(text.substr(start, pos - start));
        } else {
            const bool one_byte = *cp < 0x80;
            append_hex(out, one_byte ? "\\x" : "\\u", *cp, one_byte ? 2 : 4);
        }
    }
    return out;
}

int usage_error(std::string_view command, std::string_view message) {
    const std::string named = command.empty() ? "selfdoc" : "selfdoc " + std::string(command);
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", named.c_str(), shown_safely(message).c_str(), named.c_str());
    return exit_usage;
}

int bad_input(std::string_view message) {
    std::fprintf(stderr, "%s\n", shown_safely(message).c_str());
    return exit_bad_input;
}

void report_replaced(size_t count) {
    if (count == 1) std::fputs("1 character replaced\n", stderr);
    else if (count > 1) std::fprintf(stderr, "%zu characters replaced\n", count);
}

void report_plain_reading(std::string_view name, std::string_view slip) {
    if (slip.empty()) return;
    const std::string line = std::string(name) + ": read as plain text: " + std::string(slip) +
                             " is no markup (--markup reads it as a document)";
    std::fprintf(stderr, "%s\n", shown_safely(line).c_str());
}

bool write_all(std::FILE* stream, std::span<const char> bytes) {
    errno = 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    if (!written && first_write_error == 0) first_write_error = errno;
    return written;
}

int finish_standard_output(int code) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (flushed) return code;
    const int cause = first_write_error != 0 ? first_write_error : errno;
    return bad_input(std::string("standard output: cannot be written") + (cause ? ": " : "") +
                     (cause ? std::strerror(cause) : ""));
}

}  // namespace selfdoc::cli
