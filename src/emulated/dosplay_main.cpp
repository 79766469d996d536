// selfdoc-dosplay: selfdoc play with the image's own 16-bit viewer running on the 8086 engine.
#include <string_view>
#include <vector>

#include "cli/play_command.h"
#include "emulated/emulated_play.h"

int main(int argc, char** argv) {
    using namespace selfdoc;
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    return cli::play_command_with(cli::Args(words), [](const DocumentImage& document, const PlayOptions& options) {
        EmulatedPlay play = play_image_code(document, options);
        return cli::PlayRun{std::move(play.result), std::move(play.failure)};
    });
}
