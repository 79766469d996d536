// Pictures of the screen as files: PNG, an animated GIF of frames, SVG with text, and HTML.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "authoring/screen_picture.h"

namespace selfdoc {

// A still picture as PNG (palette colour, no time stamp, so equal screens give equal bytes).
std::vector<uint8_t> png_file(const ScreenPicture& picture);

// An animated GIF (GIF89a) that loops, written as its frames come: frames of one size, each with its
// delay in hundredths of a second, encoded one at a time and handed to `out` in pieces, so that
// nothing of a frame is kept once it is added.
class GifAnimation {
public:
    using ByteSink = std::function<bool(std::span<const uint8_t>)>;  // false: the bytes were not taken

    explicit GifAnimation(ByteSink out) : out_(std::move(out)) {}
    ~GifAnimation();
    GifAnimation(const GifAnimation&) = delete;
    GifAnimation& operator=(const GifAnimation&) = delete;

    bool add(const ScreenPicture& picture, uint16_t delay_cs);  // false once anything has failed
    bool finish();  // the GIF's end; false when anything failed or no frame came

private:
    bool open(const ScreenPicture& first);
    bool put_frame(const ScreenPicture& picture, uint16_t delay_cs);
    bool pass_on();
    static int take_bytes(GifFileType* gif, const GifByteType* data, int length);

    ByteSink out_;
    GifFileType* gif_ = nullptr;
    bool failed_ = false;
    std::vector<uint8_t> pending_;  // encoded bytes not yet handed on
};

// The screen as SVG: each glyph drawn from the cell font, and the text of each row as selectable
// text over it. HTML: the same SVG in a page.
std::string svg_file(std::span<const uint8_t, video_buffer_bytes> video, CellWidth cell);
std::string html_file(std::span<const uint8_t, video_buffer_bytes> video, CellWidth cell, const std::string& title);

}  // namespace selfdoc
