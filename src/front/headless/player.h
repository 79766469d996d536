// The headless player: runs the viewer on the virtual PC with a key script in virtual time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/viewer.h"
#include "layout/document_image.h"
#include "platform/pc.h"
#include "platform/virtual_pc.h"

namespace selfdoc {

using ScreenText = std::array<std::string, screen_rows>;  // 25 lines of 80 characters, UTF-8

// The video memory as it stood from `tick` on, until the next screen of a run.
struct ScreenFrame {
    std::array<uint8_t, video_buffer_bytes> video{};
    CursorPosition cursor;
    uint32_t tick = 0;
};

// Receivers of a run's screens as they come, called on the viewer's thread, so that a long run need
// not keep them: a frame is the screen at a call of the blocking key read; a screen, the video memory
// each time it changed, seen at a key read or a tick.
using FrameSink = std::function<void(const ScreenText&)>;
using ScreenSink = std::function<void(const ScreenFrame&)>;

struct PlayOptions {
    std::string keys;                      // the key script
    uint8_t video_mode = 3;                // what the BIOS reports
    std::vector<std::string> environment;  // NAME=VALUE, in order
    uint32_t max_ticks = 100000;
    std::string printer_command = "lp";   // receives printer output on its standard input
    uint32_t command_timeout_ms = 10000;  // a command's process group is ended after this long (0: no limit)
    bool keep_frames = true;              // false: no screen kept per key read (a long script stays small)
    FrameSink frame_sink;                 // given each frame as it comes, whether or not it is kept
    ScreenSink screen_sink;               // given each screen as it comes; none is kept
};

struct PlayResult {
    bool ok = false;  // false: the key script did not parse (see error)
    std::string error;
    ScreenText screen;
    std::array<uint8_t, video_buffer_bytes> video{};  // the final video memory
    CursorPosition cursor;
    std::vector<ScreenText> frames;  // with keep_frames: the screen at every call of the blocking key read
    std::string end;                 // "exit", "blocked" or "ticks"
    int exit_code = 0;
    uint32_t ticks = 0;
    std::vector<WrittenFile> written;
    std::vector<std::string> commands;     // command tails started, without their carriage return
    std::vector<uint16_t> memory_resizes;  // paragraphs asked of resize_memory, in order
    uint32_t bells = 0;                    // BEL characters written through the teletype
    std::unique_ptr<DocumentImage> image;  // the segment when the run ended

    uint8_t character_at(int row, int column) const { return video[(row * 80 + column) * 2]; }
    uint8_t attribute_at(int row, int column) const { return video[(row * 80 + column) * 2 + 1]; }
};

// Runs `document` (a loaded image) headless. The document is copied; the caller's stays as it was.
// The viewer runs on a thread of its own and play() waits for it; a viewer that still reads keys
// long after the end (a document that runs a command after every key) is left waiting on that thread.
PlayResult play(const DocumentImage& document, const PlayOptions& options);

// The same with `program` in place of the viewer's start_viewer (for tests of the player itself).
using Program = std::function<void(Viewer&)>;
PlayResult play_program(const DocumentImage& document, const PlayOptions& options, Program program);

// The same with a program that runs on the virtual PC itself, for one that needs more of the PC than
// the viewer's interface gives (the 8086 engine reads video memory back).
using MachineProgram = std::function<void(DocumentImage&, VirtualPc&)>;
PlayResult play_machine(const DocumentImage& document, const PlayOptions& options, MachineProgram program);

// Video memory as 25 lines of 80 characters: CP437 shown as Unicode, NUL as a space.
ScreenText screen_text(std::span<const uint8_t, video_buffer_bytes> video);

// The outputs of `selfdoc play`: 25 lines of text, or the JSON object.
std::string play_text(const PlayResult& result);
std::string play_json(const PlayResult& result);

// The JSON object in pieces, so that its frames can be written as they come: the head, up to the
// frames' opening bracket (the final screen comes first); each frame, numbered from 0; the tail, from
// the frames' closing bracket on. play_json is the three with the result's own frames between.
std::string play_json_head(const PlayResult& result);
void append_json_frame(std::string& out, const ScreenText& frame, size_t index);
std::string play_json_tail(const PlayResult& result);

}  // namespace selfdoc
