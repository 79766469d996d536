// selfdoc play: runs a document headless with a key script and prints the final screen or JSON.
#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "cli/play_command.h"
#include "cli/subcommands.h"
#include "front/player.h"
#include "image/document_file.h"

namespace selfdoc::cli {
namespace {

constexpr const char* play_help =
    "usage: selfdoc play FILE --keys SCRIPT [options]\n"
    "Runs FILE (an image, or a text packed on the fly) headless in virtual time and prints the\n"
    "final screen as 25 lines of 80 characters.\n"
    "\n"
    "  --keys SCRIPT      keys separated by white space: <Name> is one key (<F1>..<F10>,\n"
    "                     <Shift-F1>.., <Up> <Down> <Left> <Right> <PgUp> <PgDn> <Home> <End>\n"
    "                     <Ins> <Del> <Esc> <Enter> <Bksp> <Tab> <Space>, <Ctrl-X>, <Alt-X>),\n"
    "                     <key SS CC> a raw scan code and character in hex, <wait N> holds the\n"
    "                     keys after it back N ticks; any other character is typed as itself\n"
    "  --mode N           the video mode the BIOS reports (default 3; decimal or 0x hex)\n"
    "  --env NAME=VALUE   a string of the DOS environment block, in order (repeatable)\n"
    "  --json             print one JSON object: screen, attrs, cursor, frames, end, exit_code,\n"
    "                     ticks, written, commands, state\n"
    "  --max-ticks T      end the run when the tick count reaches T (default 100000)\n"
    "  --printer CMD      the command that receives printer output on its standard input\n"
    "                     (default lp)\n"
    "  -h, --help         this text\n";

struct PlayLine {
    bool help = false;
    bool json = false;
    std::optional<std::string> file;
    PlayOptions options;
    std::string error;  // a usage error, when not empty
};

// Decimal, or hexadecimal after "0x".
std::optional<uint64_t> number(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    uint64_t value = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || fault != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// An option that takes a value: the value after "=" or in the next word.
std::optional<std::string> option_value(std::string_view word, Args args, size_t& next) {
    if (const size_t eq = word.find('='); eq != std::string_view::npos) return std::string(word.substr(eq + 1));
    if (next == args.size()) return std::nullopt;
    return std::string(args[next++]);
}

void take_valued(std::string_view name, const std::string& value, PlayLine& line) {
    if (name == "--keys") {
        line.options.keys = value;
    } else if (name == "--printer") {
        line.options.printer_command = value;
    } else if (name == "--env") {
        if (value.find('=') == std::string::npos || value.front() == '=') line.error = "--env needs NAME=VALUE, not \"" + value + "\"";
        line.options.environment.push_back(value);
    } else if (name == "--mode") {
        const auto mode = number(value);
        if (!mode || *mode > 0xFF) line.error = "--mode needs a number from 0 to 255, not \"" + value + "\"";
        else line.options.video_mode = static_cast<uint8_t>(*mode);
    } else if (name == "--max-ticks") {
        const auto ticks = number(value);
        if (!ticks || *ticks > std::numeric_limits<uint32_t>::max()) line.error = "--max-ticks needs a tick count, not \"" + value + "\"";
        else line.options.max_ticks = static_cast<uint32_t>(*ticks);
    }
}

PlayLine parse_play_line(Args args) {
    PlayLine line;
    bool options_ended = false;
    for (size_t next = 0; next < args.size() && line.error.empty();) {
        const std::string_view word = args[next++];
        const std::string_view name = word.substr(0, word.find('='));
        if (options_ended || word.size() < 2 || word[0] != '-') {
            if (line.file) line.error = "more than one FILE: \"" + std::string(word) + "\"";
            line.file = std::string(word);
        } else if (word == "--") {
            options_ended = true;
        } else if (word == "-h" || word == "--help") {
            line.help = true;
        } else if (word == "--json") {
            line.json = true;
        } else if (name == "--keys" || name == "--mode" || name == "--env" || name == "--max-ticks" || name == "--printer") {
            const std::optional<std::string> value = option_value(word, args, next);
            if (!value) line.error = std::string(name) + " needs a value";
            else take_valued(name, *value, line);
        } else {
            line.error = "unknown option " + std::string(word);
        }
    }
    if (line.error.empty() && !line.help && !line.file) line.error = "no FILE given";
    return line;
}

int usage_error(const std::string& message) {
    std::fprintf(stderr, "selfdoc play: %s\nTry 'selfdoc play --help'.\n", message.c_str());
    return exit_usage;
}

}  // namespace

int play_command_with(Args args, const PlayRunner& runner) {
    const PlayLine line = parse_play_line(args);
    if (!line.error.empty()) return usage_error(line.error);
    if (line.help) {
        std::fputs(play_help, stdout);
        return exit_ok;
    }
    const LoadedDocument document = load_document_file(*line.file);
    if (!document.image) {
        std::fprintf(stderr, "%s\n", document.error.c_str());
        return exit_bad_input;
    }
    const PlayRun run = runner(*document.image, line.options);
    if (!run.failure.empty()) {
        std::fprintf(stderr, "%s: %s\n", line.file->c_str(), run.failure.c_str());
        return exit_bad_input;
    }
    const PlayResult& result = run.result;
    if (!result.ok) return usage_error("bad key script: " + result.error);
    const std::string out = line.json ? play_json(result) : play_text(result);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return exit_ok;
}

int play_command(Args args) {
    return play_command_with(args, [](const DocumentImage& document, const PlayOptions& options) {
        return PlayRun{play(document, options), {}};
    });
}

}  // namespace selfdoc::cli
