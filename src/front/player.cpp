// The headless player: the viewer on the virtual PC, driven by a key script in virtual time.
#include "front/player.h"

#include "core/main_loop.h"
#include "front/headless_client.h"
#include "image/cp437.h"

namespace selfdoc {

ScreenText screen_text(std::span<const uint8_t, video_buffer_bytes> video) {
    ScreenText screen;
    for (int row = 0; row < screen_rows; ++row) {
        std::string& line = screen[row];
        line.reserve(screen_columns * 3);
        for (int column = 0; column < screen_columns; ++column)
            append_utf8(line, cp437_glyph(video[(row * screen_columns + column) * 2]));
    }
    return screen;
}

PlayResult play_program(const DocumentImage& document, const PlayOptions& options, Program program) {
    KeyScriptParse parsed = parse_key_script(options.keys);
    if (!parsed.script) {
        PlayResult failed;
        failed.error = std::move(parsed.error);
        return failed;
    }
    auto image = std::make_unique<DocumentImage>(document);
    HeadlessClient client(std::move(*parsed.script), options, *image);
    VirtualPc pc(*image, client, VirtualPcSetup{options.video_mode, options.environment});
    client.start(pc);
    Viewer viewer{*image, pc};
    program(viewer);
    // A program that returns without exiting is ended by the entry stub with code 0.
    if (!pc.exited()) pc.exit_program(0);
    return client.take_result();
}

PlayResult play(const DocumentImage& document, const PlayOptions& options) {
    return play_program(document, options, start_viewer);
}

}  // namespace selfdoc
