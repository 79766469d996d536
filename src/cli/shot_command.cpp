// selfdoc shot: the screen after a key script as a picture (PNG, SVG, HTML), or every frame as a GIF.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/picture_files.h"
#include "cli/subcommands.h"
#include "front/player.h"
#include "front/sample_document.h"
#include "image/cp437.h"
#include "image/document_file.h"
#include "image/host_file.h"

namespace selfdoc::cli {
namespace {

constexpr const char* shot_help =
    "usage: selfdoc shot [FILE] [--keys SCRIPT] -o OUT [--cell 8x16|9x16] [--frames] [--mode N]\n"
    "Runs FILE (without FILE: the built-in sample) as `selfdoc play` does and writes the screen after\n"
    "the keys as a picture. OUT's ending picks the kind: .png, .svg (the rows' text selectable) or\n"
    ".html. With --frames every change of the screen becomes a frame of an animated GIF (OUT ends in\n"
    ".gif), each shown for its virtual time.\n"
    "\n"
    "  --keys SCRIPT     the key script, as for play (default: none)\n"
    "  -o, --output OUT  the picture to write\n"
    "  --cell 9x16       cells nine pixels wide, the ninth column repeating the line-drawing characters\n"
    "  --frames          an animated GIF of every frame\n"
    "  --mode N          the video mode the BIOS reports (default 3)\n"
    "  --max-ticks T     end the run when the tick count reaches T (default 100000)\n"
    "  -h, --help        this text\n";

enum class PictureKind { png, svg, html, gif };

struct ShotLine {
    bool help = false;
    std::optional<std::string> file;
    std::optional<std::string> output;
    CellWidth cell = CellWidth::eight;
    bool frames = false;
    PlayOptions options;
    std::string error;
};

std::optional<PictureKind> kind_of(std::string_view path) {
    const auto ends = [&](std::string_view end) { return path.size() > end.size() && path.ends_with(end); };
    if (ends(".png")) return PictureKind::png;
    if (ends(".svg")) return PictureKind::svg;
    if (ends(".html") || ends(".htm")) return PictureKind::html;
    if (ends(".gif")) return PictureKind::gif;
    return std::nullopt;
}

void take_value(std::string_view name, const std::string& value, ShotLine& line) {
    if (name == "--keys") {
        line.options.keys = value;
    } else if (name == "-o" || name == "--output") {
        line.output = value;
    } else if (name == "--cell") {
        if (value == "9x16") line.cell = CellWidth::nine;
        else if (value != "8x16") line.error = "--cell needs 8x16 or 9x16";
    } else if (name == "--mode" || name == "--max-ticks") {
        char* end = nullptr;
        const unsigned long n = std::strtoul(value.c_str(), &end, 0);
        if (value.empty() || *end != 0 || (name == "--mode" && n > 255)) line.error = std::string(name) + " needs a number";
        else if (name == "--mode") line.options.video_mode = static_cast<uint8_t>(n);
        else line.options.max_ticks = static_cast<uint32_t>(n);
    }
}

ShotLine parse_shot(Args args) {
    ShotLine line;
    for (size_t next = 0; next < args.size() && line.error.empty();) {
        const std::string_view word = args[next++];
        const std::string_view name = word.substr(0, word.find('='));
        if (word == "-h" || word == "--help") {
            line.help = true;
        } else if (word == "--frames") {
            line.frames = true;
        } else if (name == "--keys" || name == "-o" || name == "--output" || name == "--cell" || name == "--mode" ||
                   name == "--max-ticks") {
            std::optional<std::string> value;
            if (name.size() < word.size()) value = std::string(word.substr(name.size() + 1));
            else if (next < args.size()) value = std::string(args[next++]);
            if (!value) line.error = std::string(name) + " needs a value";
            else take_value(name, *value, line);
        } else if (word.size() > 1 && word[0] == '-') {
            line.error = "unknown option " + std::string(word);
        } else if (line.file) {
            line.error = "one FILE only";
        } else {
            line.file = std::string(word);
        }
    }
    if (!line.error.empty() || line.help) return line;
    if (!line.output) line.error = "-o OUT is missing";
    else if (!kind_of(*line.output)) line.error = "OUT must end in .png, .svg, .html or .gif";
    else if ((kind_of(*line.output) == PictureKind::gif) != line.frames)
        line.error = line.frames ? "--frames writes a .gif" : "a .gif needs --frames";
    return line;
}

// A tick lasts 65,536 / 1,193,182 s; each frame's delay is rounded so that the delays add up.
std::vector<TimedPicture> timed_frames(const PlayResult& result, CellWidth cell) {
    std::vector<TimedPicture> frames;
    const auto hundredths = [](uint32_t tick) {
        return static_cast<uint32_t>((uint64_t{tick} * 65536 * 100 + 596591) / 1193182);
    };
    for (size_t i = 0; i < result.screens.size(); ++i) {
        const uint32_t from = result.screens[i].tick;
        const uint32_t to = i + 1 < result.screens.size() ? result.screens[i + 1].tick : result.ticks;
        const uint32_t delay = to > from ? hundredths(to) - hundredths(from) : 100;
        frames.push_back({draw_screen(result.screens[i].video, cell), static_cast<uint16_t>(std::min(delay, 65535u))});
    }
    return frames;
}

std::string title_of(const DocumentImage& image) {
    std::string title;
    for (const uint8_t b : image.bytes(field::title_line).first(80)) append_utf8(title, b == 0 ? U' ' : cp437_glyph(b));
    const size_t first = title.find_first_not_of(' ');
    return first == std::string::npos ? "selfdoc" : title.substr(first, title.find_last_not_of(' ') + 1 - first);
}

std::vector<uint8_t> picture_of(const ShotLine& line, const PlayResult& result, const DocumentImage& image) {
    switch (*kind_of(*line.output)) {
    case PictureKind::png: return png_file(draw_screen(result.video, line.cell));
    case PictureKind::gif: return gif_file(timed_frames(result, line.cell));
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

}  // namespace

int shot_command(Args args) {
    ShotLine line = parse_shot(args);
    if (line.help) return std::fputs(shot_help, stdout), exit_ok;
    if (!line.error.empty()) {
        std::fprintf(stderr, "selfdoc shot: %s\nTry 'selfdoc shot --help'.\n", line.error.c_str());
        return exit_usage;
    }
    const LoadedDocument document = line.file ? load_document_file(*line.file) : sample_document();
    if (!document.image) {
        std::fprintf(stderr, "%s\n", document.error.c_str());
        return exit_bad_input;
    }
    line.options.record_screens = line.frames;
    const PlayResult result = play(*document.image, line.options);
    if (!result.ok) {
        std::fprintf(stderr, "selfdoc shot: bad key script: %s\n", result.error.c_str());
        return exit_usage;
    }
    const std::vector<uint8_t> picture = picture_of(line, result, *document.image);
    if (picture.empty()) {
        std::fprintf(stderr, "%s: the picture could not be made\n", line.output->c_str());
        return exit_bad_input;
    }
    const std::string error = write_file_bytes(*line.output, picture);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return exit_bad_input;
    }
    return exit_ok;
}

}  // namespace selfdoc::cli
