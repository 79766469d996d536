// selfdoc shot: the screen after a key script as a picture (PNG, SVG, HTML), or every frame as a GIF.
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/picture_files.h"
#include "authoring/web_page.h"
#include "cli/command_line.h"
#include "cli/document_source.h"
#include "cli/messages.h"
#include "cli/option_values.h"
#include "cli/sample_document.h"
#include "cli/subcommands.h"
#include "front/headless/player.h"
#include "front/tick_clock.h"
#include "host/host_file.h"
#include "image/image_info.h"

namespace selfdoc::cli {
namespace {

// Runs a document headless and turns the result into a picture file. The options fill a ShotLine,
// output_error checks that OUT's ending and --frames agree, play runs the key script, and
// picture_of encodes the outcome in memory before the file is written. OUT's ending selects the
// encoder through kind_of; output_error has to accept the line first, because picture_of
// dereferences that kind unchecked. The still pictures read the final screen in the result's
// video, while a GIF reads the recorded screens, which are requested just when --frames is given.
enum class PictureKind { png, svg, html, gif };

// The match is case-sensitive, and the path must be longer than the ending: "a.png" is a PNG,
// while ".png" alone names no kind.
std::optional<PictureKind> kind_of(std::string_view path) {
    const auto ends = [&](std::string_view end) { return path.size() > end.size() && path.ends_with(end); };
    if (ends(".png")) return PictureKind::png;
    if (ends(".svg")) return PictureKind::svg;
    if (ends(".html") || ends(".htm")) return PictureKind::html;
    if (ends(".gif")) return PictureKind::gif;
    return std::nullopt;
}

struct ShotLine {
    std::optional<std::string> output;
    CellWidth cell = CellWidth::eight;
    bool frames = false;
    PlayOptions options;
    TextLoading text;
};

// An empty return means the value was taken, the convention of the setters in shot_options; on an
// error the cell width stays as it was.
std::string take_cell(ShotLine& line, const std::string& value) {
    if (value != "8x16" && value != "9x16") return "--cell: '" + value + "' is not 8x16 or 9x16";
    line.cell = value == "9x16" ? CellWidth::nine : CellWidth::eight;
    return {};
}

// clang-format off
constexpr Option<ShotLine> shot_options[] = {
    {"--keys", "", "SCRIPT", "the key script, as for play (default: none)",
     [](ShotLine& line, const std::string& value) { line.options.keys = value; return std::string(); }},
    {"--output", "-o", "OUT", "the picture to write", 
     [](ShotLine& line, const std::string& value) { line.output = value; return std::string(); }},
    {"--cell", "", "8x16|9x16", "9x16: cells nine pixels wide, the ninth column repeating the line-drawing characters",
     take_cell},
    {"--frames", "", "", "an animated GIF of every frame",
     [](ShotLine& line, const std::string&) { line.frames = true; return std::string(); }},
    {"--mode", "", "N", "the video mode the BIOS reports (default 3)",
     [](ShotLine& line, const std::string& value) { return take_video_mode(line.options, value); }},
    {"--max-ticks", "", "T", "end the run when the tick count reaches T (default 100000)",
     [](ShotLine& line, const std::string& value) { return take_max_ticks(line.options, value); }},
    plain_text_option<ShotLine>,
    markup_text_option<ShotLine>,
    tab_stop_option<ShotLine>,
};

constexpr CommandSyntax<ShotLine> shot_syntax{
    "shot", "shot [FILE] [--keys SCRIPT] -o OUT [--frames] [options]",
    "Runs FILE (- reads standard input; without FILE: the built-in sample) as `selfdoc play` does and writes the screen after\n"
    "the keys as a picture. OUT's ending picks the kind: .png, .svg (the rows' text selectable) or\n"
    ".html. With --frames every change of the screen becomes a frame of an animated GIF (OUT ends in\n"
    ".gif), each shown for its virtual time.\n",
    "FILE", 0, 1, shot_options};
// clang-format on

// The usage error in the output that the options name, empty when they agree.
std::string output_error(const ShotLine& line) {
    if (!line.output) return "missing -o OUT";
    const auto kind = kind_of(*line.output);
    if (!kind) return "OUT must end in .png, .svg, .html or .gif";
    // Rejects both mismatches: a.png with --frames compares false with true, and a.gif without it
    // compares true with false.
    if ((kind == PictureKind::gif) != line.frames)
        return line.frames ? "--frames writes a .gif" : "a .gif needs --frames";
    return {};
}

// The screens of --frames as they come: each is drawn and encoded once the next one gives its delay,
// so that only the screen waiting for it is kept. A delay is the time from the screen's tick to the
// next one's, rounded at both ends so that the delays add up.
class GifFrames {
public:
    GifFrames(CellWidth cell, ReplacingFile& out)
        : cell_(cell), gif_([&out](std::span<const uint8_t> bytes) { return out.write(bytes); }) {}

    void take(const ScreenFrame& screen) {
        if (waiting_) encode(screen.tick);
        waiting_ = screen;
    }
    // The last screen stands until the run's end; false when the GIF could not be made.
    bool finish(uint32_t end_tick) {
        if (waiting_) encode(end_tick);
        return gif_.finish();
    }

private:
    void encode(uint32_t to) {
        constexpr int64_t nanoseconds_per_hundredth = 10'000'000;
        const auto hundredths = [](uint32_t tick) {
            return static_cast<uint32_t>((tick_start(tick) + nanoseconds_per_hundredth / 2) /
                                         nanoseconds_per_hundredth);
        };
        const uint32_t from = waiting_->tick;
        const uint32_t delay = to > from ? hundredths(to) - hundredths(from) : 100;
        gif_.add(draw_screen(waiting_->video, cell_), static_cast<uint16_t>(std::min(delay, 65535u)));
    }

    CellWidth cell_;
    GifAnimation gif_;
    std::optional<ScreenFrame> waiting_;  // the last screen, its delay not yet known
};

std::string title_of(const DocumentImage& image) {
    const std::string title = document_title(image);
    return title.empty() ? "selfdoc" : title;
}

std::vector<uint8_t> picture_of(const ShotLine& line, const PlayResult& result, const DocumentImage& image) {
    switch (*kind_of(*line.output)) {
    case PictureKind::png: return png_file(draw_screen(result.video, line.cell));
    case PictureKind::gif: break;  // --frames makes it as the run goes (shot_frames)
    case PictureKind::svg: {
        const std::string svg = svg_file(result.video, line.cell);
        return {svg.begin(), svg.end()};
    }
    case PictureKind::html: {
        const std::string html = html_file(result.video, line.cell, title_of(image));
        return {html.begin(), html.end()};
    }
    }
    return {};
}

// --frames: the GIF written beside OUT as the run goes, and put in its place at the end.
int shot_frames(ShotLine& line, const DocumentImage& image) {
    ReplacingFile out(*line.output);
    if (!out.error().empty()) return bad_input(out.error());
    GifFrames frames(line.cell, out);
    line.options.screen_sink = [&frames](const ScreenFrame& screen) { frames.take(screen); };
    const PlayResult result = play(image, line.options);
    if (!result.ok) return usage_error("shot", "bad key script: " + result.error);
    if (!frames.finish(result.ticks))
        return bad_input(out.error().empty() ? *line.output + ": the picture could not be made" : out.error());
    const std::string written = out.commit();
    return written.empty() ? exit_ok : bad_input(written);
}

}  // namespace

int shot_command(Args args) {
    auto [line, operands, ended] = parse_command(shot_syntax, args);
    if (ended) return *ended;
    if (const std::string error = output_error(line); !error.empty()) return usage_error("shot", error);
    const LoadedDocument document = operands.empty() ? sample_document() : document_of(operands[0], line.text);
    if (!document.image) return bad_input(document.error);
    line.options.keep_frames = false;
    if (line.frames) return shot_frames(line, *document.image);
    const PlayResult result = play(*document.image, line.options);
    if (!result.ok) return usage_error("shot", "bad key script: " + result.error);
    const std::vector<uint8_t> picture = picture_of(line, result, *document.image);
    if (picture.empty()) return bad_input(*line.output + ": the picture could not be made");
    const std::string written = write_file_bytes(*line.output, picture);
    if (!written.empty()) return bad_input(written);
    report_replaced(document.substituted);
    if (!operands.empty()) report_plain_reading(operands[0], document.slip);
    return exit_ok;
}

}  // namespace selfdoc::cli
