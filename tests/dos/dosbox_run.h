// Runs a document under DOSBox through our harness with a key script, and reads back the screens it recorded.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "front/headless/player.h"
#include "layout/document_image.h"

namespace selfdoc::dos {

// The text screen as the harness recorded it: video memory and the BIOS cursor.
struct RecordedScreen {
    std::array<uint8_t, video_buffer_bytes> video{};
    CursorPosition cursor;
};

struct DosboxRun {
    std::vector<RecordedScreen> frames;  // at every blocking key read, in order
    RecordedScreen final;                // at the end of the run
    std::string end;                     // "exit", "blocked" or "ticks"
    uint32_t ticks = 0;
    std::map<std::string, std::string> files;  // what the document left in its folder, by name
    std::string error;                         // why there is no run (DOSBox failed, no records); empty when it ran
};

// True when a dosbox binary is on the path.
bool dosbox_available();

// One run of the harness: `image` with `keys` (the player's key script) in video `mode`, 7 on a Hercules
// machine, 2 or 3 on a VGA one (the harness sets the mode when the BIOS starts in another).
struct DosboxCase {
    const DocumentImage* image = nullptr;
    std::string keys;
    uint8_t mode = 3;
    uint32_t max_ticks = 100000;
};

// Plays each case under DOSBox, its run in the same place of the answer. DOSBox takes longer to start
// than a run takes, so the cases of one machine run one after another in one DOSBox, each in a folder
// of its own; the harness sets the screen and the cursor as a fresh machine has them before each.
std::vector<DosboxRun> run_in_dosbox(const std::vector<DosboxCase>& cases);

// The same for one case.
DosboxRun run_in_dosbox(const DocumentImage& image, const std::string& keys, uint8_t mode, uint32_t max_ticks = 100000);

// Where a DOSBox run and a headless play first differ: frame, row and column, cursor, end, and the
// files when `played_files` are given. Empty when alike.
std::string first_difference(const DosboxRun& dosbox, const PlayResult& played,
                             const std::map<std::string, std::string>* played_files = nullptr);

}  // namespace selfdoc::dos
