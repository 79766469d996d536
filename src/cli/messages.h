// What the selfdoc command says on its outputs: messages with their text made safe, and output checks.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace selfdoc::cli {

// `text` with every control character escaped, so that a quoted name cannot act on the terminal that
// shows it: C0 and DEL as \xHH, C1 and the bidirectional controls as \uHHHH, bytes that are not UTF-8
// as \xHH. Newlines are escaped too unless `keep_newlines`.
std::string shown_safely(std::string_view text, bool keep_newlines = false);

// "selfdoc COMMAND: MESSAGE" and the hint to its --help on standard error; the usage exit code.
// An empty COMMAND: the message is about the selfdoc command line as a whole.
int usage_error(std::string_view command, std::string_view message);
// A one-line message about an input or output file on standard error; the bad-input exit code.
int bad_input(std::string_view message);

// After a text was packed with stand-ins: "N characters replaced" on standard error (nothing for none).
void report_replaced(size_t count);
// After a text that its tildes showed to be no document (`slip` names the first, as LoadedDocument
// does) was read as plain text: the line on standard error that says so (nothing for an empty `slip`).
void report_plain_reading(std::string_view name, std::string_view slip);

// Writes all of `bytes` to `stream`; false when the stream took fewer.
bool write_all(std::FILE* stream, std::span<const char> bytes);
// Flushes standard output; `code` when everything reached it, else the bad-input code with a message
// naming the cause (a full disk, a closed pipe).
int finish_standard_output(int code);

}  // namespace selfdoc::cli
