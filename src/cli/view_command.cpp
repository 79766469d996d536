// selfdoc view and the bare command: a document shown in the terminal; and the whole usage text.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "cli/document_source.h"
#include "cli/messages.h"
#include "cli/option_values.h"
#include "cli/sample_document.h"
#include "cli/subcommands.h"
#include "front/terminal/terminal.h"
#include "host/document_text.h"

namespace selfdoc::cli {
namespace {

// clang-format off
constexpr const char* usage_text =
    "usage: selfdoc [view] FILE [--printer CMD] [--mouse] [--plain | --markup] [...]\n"
    "       selfdoc pack TEXT -o OUT [--native | --html] [--title T] [...]\n"
    "       selfdoc unpack IMAGE [-o FILE] [--utf8]\n"
    "       selfdoc info IMAGE\n"
    "       selfdoc play [FILE] --keys SCRIPT [--mode N] [--json] [...]\n"
    "       selfdoc lint FILE [--format text|json]\n"
    "       selfdoc shot [FILE] [--keys SCRIPT] -o OUT [--frames] [...]\n"
    "       selfdoc watch TEXT\n"
    "       selfdoc --help | --version\n"
    "\n"
    "selfdoc shows self-displaying documents, a text and its viewer in one file, in\n"
    "a terminal exactly as the PC showed them, builds them, and runs them headless.\n"
    "\n"
    "  selfdoc              the document this executable carries, else the built-in\n"
    "                       sample; with standard input a pipe, the text read there\n"
    "  selfdoc [view] FILE  view FILE in the terminal (- reads standard input); with\n"
    "                       standard output no terminal, write its text there\n"
    "  selfdoc pack         build an image from a text: DOS MZ, --native for Linux,\n"
    "                       or --html for one self-contained web page\n"
    "  selfdoc unpack       the stored text of an image, byte for byte\n"
    "  selfdoc info         an image's fields, sizes and flags; whether it is valid\n"
    "  selfdoc play         run a document headless with a key script\n"
    "  selfdoc lint         what an author should fix, as FILE:LINE:COLUMN: ...\n"
    "  selfdoc shot         the screen after a key script as PNG, SVG, HTML or a GIF\n"
    "  selfdoc watch        view a text, packed again and redrawn when it changes\n"
    "\n"
    "Keys: PgUp PgDn Up Down scroll, Left Right move sideways, Home End, F1-F10\n"
    "jump to the document's markers, F find, C find again, N go to line, T write to\n"
    "a file or printer, Ctrl+S or Alt+S scroll by itself (U backward; Ins faster,\n"
    "Del slower, Space pause), S switch direct video output, Esc quit. On a text\n"
    "read plain also q quit, Space and b page, / find, g and G first and last page,\n"
    "Enter and j a line on, k back. Ctrl+C quits and Ctrl+Z suspends in every\n"
    "state; while a document's command runs they are its own.\n"
    "\n"
    "Exit codes: 0 success, 1 usage error, 2 bad input file or output not written.\n"
    "'selfdoc COMMAND --help' describes each command; a value follows its option or\n"
    "an '='.\n";
// clang-format on

struct ViewLine {
    TerminalOptions terminal;
    // Goes to document_of while FILE is loaded; the viewer itself is handed only `terminal`.
    TextLoading text;
};

// clang-format off
constexpr Option<ViewLine> view_options[] = {
    printer_option<ViewLine>,
    mouse_option<ViewLine>,
    plain_text_option<ViewLine>,
    markup_text_option<ViewLine>,
    tab_stop_option<ViewLine>,
};

constexpr CommandSyntax<ViewLine> view_syntax{
    "view", "[view] FILE [--printer CMD] [--mouse] [--plain | --markup] [...]",
    "Shows FILE in the terminal as the PC showed it: an image file, a native self-displaying\n"
    "executable, or a text file packed on the fly; - reads it from standard input and the keys\n"
    "from the terminal. The terminal needs at least 80x24 (at 24 rows the title bar is not shown).\n"
    "Ctrl+C quits and Ctrl+Z suspends, whatever the page does; while a document's command runs\n"
    "they go to that command, as in a shell. On a text read plain (standard input, --plain, or a file\n"
    "whose tildes show that it is no document) a pager's keys work too: q quits,\n"
    "Space and b page, / finds, g and G go to the first and last page, Enter and j a line on,\n"
    "k a line back. A printer command's standard error stays off the page; when printing fails,\n"
    "its first line follows the viewer's message. A character of a text that CP437\n"
    "lacks shows as a stand-in, and a line on standard error counts them when the viewer ends.\n"
    "When standard output is no terminal, the document's text goes there, without its markup.\n",
    "FILE", 1, 1, view_options};
// clang-format on

// Standard input held the document: the keys come from the controlling terminal, as a pager takes them.
void take_keys_from_terminal() {
    // O_CLOEXEC belongs to this descriptor alone. A copy made by dup2 does not inherit the flag,
    // so a command started from the viewer still has the terminal as its standard input.
    const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) return;  // no terminal: the viewer says it cannot show its page
    dup2(tty, STDIN_FILENO);
    close(tty);
}

// The document in the terminal; where standard output is no terminal, its text there, as a pager writes it.
int show_document(DocumentImage& document, bool from_standard_input, const TerminalOptions& terminal) {
    // Tested before anything touches the keyboard or the screen: with output sent to a file or a
    // pipe, /dev/tty is not opened, the viewer does not start and `terminal` goes unused.
    if (!isatty(STDOUT_FILENO)) {
        write_all(stdout, document_text(document));
        return finish_standard_output(exit_ok);
    }
    // Must follow the loading of the document, since descriptor 0 stops referring to the input it
    // came from and bytes still unread there could no longer be reached.
    if (from_standard_input) take_keys_from_terminal();
    return view_in_terminal(document, terminal);
}

// Loads, views, then reports. A document that fails to load returns through bad_input before the
// terminal is touched, and the exit code is the one show_document gave, whatever the reports
// print.
int show(const std::string& path, const ViewLine& line) {
    LoadedDocument loaded = document_of(path, line.text);
    if (!loaded.image) return bad_input(loaded.error);
    // A copy, because `line` is const and the right value of pager_keys is known only after
    // loading.
    TerminalOptions terminal = line.terminal;
    terminal.pager_keys = loaded.plain;  // a text read plain; an image keeps the viewer's own keys
    // The comparison is with the operand's text, so a bare command at the end of a pipe, which
    // passes the same constant from default_command, takes its keys from the terminal just as
    // `selfdoc view -` does.
    const int code = show_document(*loaded.image, path == standard_input_operand, terminal);
    // Both reports wait until the viewer has returned; printed earlier, they would share the
    // terminal with the page.
    report_replaced(loaded.substituted);
    report_plain_reading(path, loaded.slip);
    return code;
}

// True for a pipe or a named FIFO only. A terminal, a redirected regular file (`selfdoc <
// notes.txt`) and a descriptor that fstat cannot examine all give false, and default_command then
// falls back to the sample.
bool standard_input_is_a_pipe() {
    struct stat info {};
    return fstat(STDIN_FILENO, &info) == 0 && S_ISFIFO(info.st_mode);
}

}  // namespace

int view_command(Args args) {
    ViewLine line;
    const CommandWords words = read_command_words(view_syntax, args, line);
    // What counts is whether a code is present, not its value, so a command line that ends with
    // success stops here as well.
    if (const auto code = ended_by_words(view_syntax, words)) return *code;
    // operands[0] is read without a size check, which relies on ended_by_words having returned
    // already for a line that lacks FILE.
    return show(words.operands[0], line);
}

// The carried document comes first: a native executable shows its own even at the end of a pipe.
int default_command() {
    std::optional<LoadedDocument> carried = carried_document();
    // The test of `carried` short-circuits, so standard input is not even examined when the
    // executable has a document. The empty braces stand for a ViewLine with no options given.
    if (!carried && standard_input_is_a_pipe()) return show(std::string(standard_input_operand), {});
    const LoadedDocument own = carried ? std::move(*carried) : sample_document();
    // A carried document that was found but has no image ends here with its error; the sample does
    // not replace it, because `carried` was set.
    if (!own.image) return bad_input(own.error);
    // `false` leaves standard input alone as the source of keys: this document came from the
    // executable or the sample, not from there.
    return show_document(*own.image, false, {});
}

// Help that was asked for is a success, hence exit_ok, and it goes to standard output so that it
// can be piped. The final code is what finish_standard_output returns.
int print_help(std::string_view text) {
    write_all(stdout, text);
    return finish_standard_output(exit_ok);
}

int print_usage() { return print_help(usage_text); }

}  // namespace selfdoc::cli
