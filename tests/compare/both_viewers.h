// One key script through both viewers, the C++ one and the image's own 16-bit one, and the first place they differ.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/document_image.h"
#include "front/player.h"
#include "image/pack.h"

namespace selfdoc::compare {

struct Scenario {
    std::string name;
    std::string text;  // "\n" line ends; packed as CP437 bytes
    std::string keys;
    uint8_t mode = 3;
    std::vector<std::string> environment{};
    std::vector<FieldSetting> settings{};  // stored values other than the defaults
};

// The text packed as `selfdoc pack` packs it, so the image carries what pack lays into every image.
std::unique_ptr<DocumentImage> packed_document(const std::string& text, const std::vector<FieldSetting>& settings = {});

// True when the images pack builds carry the 16-bit viewer, so there is a second viewer to compare.
bool images_carry_dos_viewer();

// The files one run left in its folder, by name.
using Files = std::map<std::string, std::string>;

struct ViewerRun {
    PlayResult result{};
    Files files{};
    std::string failure{};  // the 16-bit viewer could not be run to the end (ran away, ...)
};

// Plays `document` with `options` in a fresh folder of its own, through the C++ viewer or the 16-bit one.
ViewerRun run_cpp_viewer(const DocumentImage& document, const PlayOptions& options);
ViewerRun run_dos_viewer(const DocumentImage& document, const PlayOptions& options);

// Where the runs first disagree: the frame, row and column, the state field, the file. Empty when they agree.
std::string first_difference(const ViewerRun& cpp, const ViewerRun& dos);

// Both viewers over one scenario; the first difference, or empty.
std::string compare_scenario(const Scenario& scenario);

}  // namespace selfdoc::compare
