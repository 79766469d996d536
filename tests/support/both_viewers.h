// One key script through both viewers, the C++ one and the image's own 16-bit one, and the first place they differ.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "emulated/engine.h"
#include "front/headless/player.h"
#include "image/pack.h"
#include "layout/document_image.h"

namespace selfdoc::test {

// The files of a run, by name.
using Files = std::map<std::string, std::string>;

struct ViewerRun {
    PlayResult result{};
    Files files{};
    std::string failure{};  // the 16-bit viewer could not be run to the end (ran away, ...)
};

// The text packed as `selfdoc pack` packs it, so the image carries what pack lays into every image.
std::unique_ptr<DocumentImage> packed_document(const std::string& text, const std::vector<FieldSetting>& settings = {});

// True when the images pack builds carry the 16-bit viewer, so there is a second viewer to compare.
bool images_carry_dos_viewer();

// Plays `document` in a fresh folder of its own, through the C++ viewer or the 16-bit one (over a BIOS
// that keeps every register, or only those it promises to keep); the run's files are every file the
// folder holds afterwards (printer output lands in one of them).
ViewerRun run_cpp_viewer(const DocumentImage& document, const PlayOptions& options);
ViewerRun run_dos_viewer(const DocumentImage& document, const PlayOptions& options,
                         BiosRegisters bios = BiosRegisters::kept);

// The BIOSes the 16-bit viewer is compared on: the kind one, and the strict one that keeps only what
// each service promises.
inline constexpr BiosRegisters both_bioses[] = {BiosRegisters::kept, BiosRegisters::junked};

// How a difference found over `bios` is named: as it stands for the kind BIOS, after "under a strict
// BIOS: " for the strict one.
std::string over_bios(BiosRegisters bios, const std::string& difference);

// Where the runs first disagree: the frame and row, the cell, the file, the state field. Empty when they agree.
std::string first_difference(const ViewerRun& cpp, const ViewerRun& dos);

// play() as the scenario tables call it, checked against the 16-bit viewer: the same script runs through
// the C++ viewer and then through the 16-bit one (laid into a copy of a document that carries no code)
// over each of both_bioses, and any difference in what they show or write fails the calling test. Each plays in a folder of its
// own: the C++ viewer in `test_folder` when the test names one (its scratch folder, where it put files
// and reads what the run wrote), else in a fresh one; the 16-bit viewer in a fresh folder holding a copy
// of what the test put in `test_folder`. Documents with code from elsewhere are played once.
PlayResult play_both(const DocumentImage& document, const PlayOptions& options,
                     const std::filesystem::path& test_folder = {});

}  // namespace selfdoc::test
