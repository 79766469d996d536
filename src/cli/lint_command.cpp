// selfdoc lint: the findings about a document, as editors and tools read them.
#include <string>

#include "authoring/lint.h"
#include "cli/command_line.h"
#include "cli/document_source.h"
#include "cli/messages.h"
#include "cli/subcommands.h"

namespace selfdoc::cli {
namespace {

// Reads one document, has lint_document examine its bytes, and prints the findings as lines or as
// JSON. The option parser sets the single flag here, and lint_command uses it only at the end, to
// choose the form of the same report. The exit code follows the findings: an error gives the
// bad-input code, warnings alone give success.
struct LintLine {
    bool json = false;
};

std::string take_format(LintLine& line, const std::string& value) {
    if (value != "text" && value != "json") return "--format: '" + value + "' is not text or json";
    line.json = value == "json";
    return {};
}

// clang-format off
constexpr Option<LintLine> lint_options[] = {
    {"--format", "", "text|json", "the findings as lines (default) or as one JSON object", take_format},
};

constexpr CommandSyntax<LintLine> lint_syntax{
    "lint", "lint FILE [--format text|json]",
    "Reads FILE (a text, an image or a native executable; - reads standard input) as the viewer reads it and reports what an\n"
    "author should see, one finding a line as FILE:LINE:COLUMN: error|warning: MESSAGE: characters\n"
    "CP437 lacks, tabs, codes behind the 80th column, unknown commands, braces that never close, texts\n"
    "over their bounds, commands that repeat until the repeat guard stops them, jumps with no marker,\n"
    "hidden text with no N, X (it needs COMSPEC), colour codes of one digit, command letters before a\n"
    "lower-case letter (these and unknown commands make a text on the fly plain), carriage returns\n"
    "without a line feed, a text too large.\n"
    "Exit code 0 when no error was found (warnings may be printed), 2 when there is one.\n",
    "FILE", 1, 1, lint_options};
// clang-format on

}  // namespace

int lint_command(Args args) {
    auto [line, operands, ended] = parse_command(lint_syntax, args);
    if (ended) return *ended;
    const std::string& path = operands[0];
    // The file is passed on whole: operand_bytes does not cut the image out of a native
    // executable.
    const FileBytes file = operand_bytes(path);
    if (!file.ok()) return bad_input(file.error);
    const LintReport report = lint_document(file.bytes);
    const std::string name = path == standard_input_operand ? std::string(standard_input_name) : path;
    // Only the line form is escaped here: shown_safely writes \xHH, which is not a valid escape in
    // JSON.
    write_all(stdout, line.json ? lint_json(report, name) : shown_safely(lint_text(report, name), true));
    return finish_standard_output(report.has_error() ? exit_bad_input : exit_ok);
}

}  // namespace selfdoc::cli
