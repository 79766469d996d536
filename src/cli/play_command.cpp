// selfdoc play: runs a document headless with a key script and prints the final screen or JSON.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "cli/document_source.h"
#include "cli/messages.h"
#include "cli/option_values.h"
#include "cli/play_command.h"
#include "cli/subcommands.h"
#include "front/headless/player.h"
#include "host/host_file.h"
#include "host/spill_file.h"

namespace selfdoc::cli {
namespace {

// Runs one document through a player and prints the final screen as text or the whole run as JSON.
// The option handlers fill a PlayLine, reporting a bad value as a message and success as an empty
// string. play_command_with then completes the key script, loads the document and hands both to
// the runner, so everything that can fail early does so before the run. With --json the frames
// pass through a SpillFile during the run and are read back while the object is printed.
// play_command plugs in the ordinary headless player.
struct PlayLine {
    bool json = false;
    std::optional<std::string> keys_file;
    // Kept apart from options.keys because an empty --keys script still counts as given and must
    // still clash with --keys-file.
    bool keys_given = false;
    PlayOptions options;
    TextLoading text;
};

// Seconds, with a fraction if wanted ("0.5"); 0 sets no limit.
std::string take_command_timeout(PlayLine& line, const std::string& value) {
    double seconds = -1;
    const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // The number must use up the whole value: "5s" stops at the s and an empty value sets a fault,
    // so both are refused.
    const bool whole = fault == std::errc{} && end == value.data() + value.size();
    // Written as !(seconds >= 0) so that NaN, which from_chars can parse, fails too. The upper
    // test turns away infinity and whatever would not fit 32 bits of milliseconds, which must
    // happen before the cast below.
    if (!whole || !(seconds >= 0) || seconds * 1000 > std::numeric_limits<uint32_t>::max())
        return "--command-timeout: '" + value + "' is not a number of seconds";
    // 0.5 becomes 500. Rounding to the nearest keeps a fraction that binary cannot hold exactly
    // from being cut to the millisecond below.
    line.options.command_timeout_ms = static_cast<uint32_t>(std::llround(seconds * 1000));
    return {};
}

std::string take_keys(PlayLine& line, const std::string& value) {
    // take_keys and take_keys_file each test for the other's mark, so the pair is refused in
    // either order.
    if (line.keys_file) return "--keys and --keys-file: give one of them";
    line.options.keys = value;
    line.keys_given = true;
    return {};
}

std::string take_keys_file(PlayLine& line, const std::string& value) {
    if (line.keys_given) return "--keys and --keys-file: give one of them";
    line.keys_file = value;
    return {};
}

std::string take_env(PlayLine& line, const std::string& value) {
    // The search comes first, so front() is not reached for an empty value. "A=" passes with
    // nothing after the sign, "=B" does not.
    if (value.find('=') == std::string::npos || value.front() == '=') return "--env: '" + value + "' is not NAME=VALUE";
    line.options.environment.push_back(value);
    return {};
}

// clang-format off
constexpr Option<PlayLine> play_options[] = {
    {"--keys", "", "SCRIPT",
     "keys separated by white space: <Name> is one key (<F1>..<F10>,\n"
     "<Shift-F1>.., <Up> <Down> <Left> <Right> <PgUp> <PgDn> <Home> <End>\n"
     "<Ins> <Del> <Esc> <Enter> <Bksp> <Tab> <Space>, <Ctrl-X>, <Alt-X>),\n"
     "<key SS CC> a raw scan code and character in hex, <wait N> holds the\n"
     "keys after it back N ticks; any other character is typed as itself",
     take_keys},
    {"--keys-file", "", "FILE", "the key script read from FILE (for scripts too long for a command line)",
     take_keys_file},
    {"--mode", "", "N", "the video mode the BIOS reports (default 3; decimal or 0x hex)",
     [](PlayLine& line, const std::string& value) { return take_video_mode(line.options, value); }},
    {"--env", "", "NAME=VALUE", "a string of the DOS environment block, in order (repeatable)", take_env},
    {"--json", "", "",
     "print one JSON object: screen, attrs, cursor, frames, end, exit_code,\nticks, written, commands, state",
     [](PlayLine& line, const std::string&) { line.json = true; return std::string(); }},
    {"--max-ticks", "", "T", "end the run when the tick count reaches T (default 100000)",
     [](PlayLine& line, const std::string& value) { return take_max_ticks(line.options, value); }},
    {"--printer", "", "CMD", "the command that receives printer output on its standard input\n(default lp)",
     [](PlayLine& line, const std::string& value) { line.options.printer_command = value; return std::string(); }},
    {"--command-timeout", "", "SECONDS",
     "end a command the document runs, with every process it started, after\nSECONDS (default 10; 0: no limit)",
     take_command_timeout},
    plain_text_option<PlayLine>,
    markup_text_option<PlayLine>,
    tab_stop_option<PlayLine>,
};

constexpr CommandSyntax<PlayLine> play_syntax{
    "play", "play [FILE] --keys SCRIPT [options]",
    "Runs FILE (an image, a native self-displaying executable, or a text packed on the fly; - reads\n"
    "standard input) headless in virtual time and prints the final screen as 25 lines of 80\n"
    "characters. Without FILE it plays what selfdoc alone shows: the document this executable\n"
    "carries, else the built-in sample.\n",
    "FILE", 0, 1, play_options};
// clang-format on

// The key script from --keys-file, when one was named; an error message when it cannot be read.
std::string read_keys_file(PlayLine& line) {
    if (!line.keys_file) return {};
    const FileBytes file = read_file_bytes(*line.keys_file);
    if (!file.ok()) return file.error;
    // The bytes go in unchanged, line breaks included. No --keys script is lost here, since the
    // handlers refuse the two options together.
    line.options.keys.assign(file.bytes.begin(), file.bytes.end());
    return {};
}

// The frames of --json go to `spill` as they come, each as the JSON object holds it: a run of any
// length keeps none in memory.
void spill_frames(PlayOptions& options, SpillFile& spill) {
    // The lambda holds spill by reference, so the SpillFile must outlive the run. count lives
    // inside the lambda and numbers the frames from 0 in the order they come.
    options.frame_sink = [&spill, count = size_t{0}](const ScreenText& frame) mutable {
        std::string piece;
        append_json_frame(piece, frame, count++);
        spill.append(piece);
    };
}

// The JSON object with the spilled frames between its head and its tail; the error, empty on success.
std::string write_json(const PlayResult& result, SpillFile& spill) {
    write_all(stdout, play_json_head(result));
    // A failed read returns before the tail is printed, and the caller turns the message into a
    // bad-input exit.
    if (!spill.read_back([](std::string_view piece) { return write_all(stdout, piece); })) return spill.error();
    write_all(stdout, play_json_tail(result));
    return {};
}

}  // namespace

int play_command_with(Args args, const PlayRunner& runner) {
    auto [line, operands, ended] = parse_command(play_syntax, args);
    if (ended) return *ended;
    if (const std::string error = read_keys_file(line); !error.empty()) return bad_input(error);
    // The text reading options in line.text apply only to a named FILE.
    const LoadedDocument document = operands.empty() ? own_document() : document_of(operands[0], line.text);
    if (!document.image) return bad_input(document.error);
    // The result need not hold the frames: --json takes them from the sink, and the plain output
    // does without them.
    line.options.keep_frames = false;
    std::optional<SpillFile> spill;
    // Made before the run, so a spill file that cannot be opened ends the command before the
    // document plays.
    if (line.json && !spill.emplace("the frames").error().empty()) return bad_input(spill->error());
    if (spill) spill_frames(line.options, *spill);
    const PlayRun run = runner(*document.image, line.options);
    // A player that could not do the run at all, unlike a key script it turned down, which shows
    // as result.ok being false below. Both are settled before the result is printed.
    if (!run.failure.empty()) {
        const std::string name = operands.empty() ? "the built-in document" : std::string(operands[0]);
        return bad_input(name + ": " + run.failure);
    }
    const PlayResult& result = run.result;
    if (!result.ok) return usage_error("play", "bad key script: " + result.error);
    // spill holds a value here, because the same line.json flag created it above.
    if (!line.json) write_all(stdout, play_text(result));
    else if (const std::string error = write_json(result, *spill); !error.empty()) return bad_input(error);
    report_replaced(document.substituted);
    if (!operands.empty()) report_plain_reading(operands[0], document.slip);
    return finish_standard_output(exit_ok);
}

int play_command(Args args) {
    // This player has no failure to pass on, so that member stays empty and a bad key script shows
    // in the result alone.
    return play_command_with(args, [](const DocumentImage& document, const PlayOptions& options) {
        return PlayRun{play(document, options), {}};
    });
}

}  // namespace selfdoc::cli
