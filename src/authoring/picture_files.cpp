// Pictures of the screen as files: PNG through libpng, GIF through giflib, SVG and HTML as text.
#include "authoring/picture_files.h"

#include <png.h>

#include <set>

#include "authoring/cell_font.h"
#include "authoring/web_page.h"
#include "text/cp437.h"

namespace selfdoc {
namespace {

// libpng calls this for each piece of output. The io pointer is the vector that png_file hands to
// png_set_write_fn, so that vector has to outlive the last write.
void append_to(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The mask keeps the index inside the 16-entry palette. Each channel becomes two digits, high half
// first: 0xAA gives "aa".
std::string hex_colour(uint8_t index) {
    static constexpr char hex[] = "0123456789abcdef";
    const Rgb c = pc_palette[index & 15];
    std::string out = "#";
    for (const uint8_t v : {c.r, c.g, c.b}) out += {hex[v >> 4], hex[v & 15]};
    return out;
}

// A glyph as SVG path data: one rectangle a run of set pixels in a row, from the cell's corner.
std::string glyph_path(uint8_t character) {
    std::string d;
    for (int y = 0; y < glyph_height; ++y) {
        // Bit 0x80 is the leftmost pixel. Bits 0x3C in row 2 are set from x = 2 to 5, so end stops
        // at 6 and the run becomes "M2 2h4v1h-4z". A glyph with no set pixels gives an empty
        // string, which svg_file tests for.
        const uint8_t bits = glyph_row(character, y);
        for (int x = 0; x < glyph_width;) {
            if (!(bits & (0x80 >> x))) {
                ++x;
                continue;
            }
            int end = x;
            while (end < glyph_width && (bits & (0x80 >> end))) ++end;
            d += "M" + std::to_string(x) + " " + std::to_string(y) + "h" + std::to_string(end - x) + "v1h-" +
                 std::to_string(end - x) + "z";
            x = end;
        }
    }
    return d;
}

// The buffer holds a character byte and then its attribute byte for each cell. With 80 columns,
// row 1, column 2 has its character at (80 + 2) * 2 = 164 and its attribute at 165.
uint8_t character_at(std::span<const uint8_t, video_buffer_bytes> video, int row, int column) {
    return video[(row * screen_columns + column) * 2];
}
uint8_t attribute_at(std::span<const uint8_t, video_buffer_bytes> video, int row, int column) {
    return video[(row * screen_columns + column) * 2 + 1];
}

// The rows' text, invisible over the glyphs, so that the picture can be searched and copied.
std::string svg_text_layer(std::span<const uint8_t, video_buffer_bytes> video, int cell_width) {
    std::string out = "<g fill-opacity=\"0\" font-family=\"monospace\" font-size=\"14\">\n";
    for (int row = 0; row < screen_rows; ++row) {
        // y is the text's baseline, 12 pixels below the row's top. textLength fits the row to the
        // full width of the cells whatever font the reader has, and xml:space keeps runs of
        // spaces, without which later columns would shift left.
        out += "<text x=\"0\" y=\"" + std::to_string(row * glyph_height + 12) + "\" textLength=\"" +
               std::to_string(screen_columns * cell_width) + "\" xml:space=\"preserve\">";
        std::string text;
        for (int column = 0; column < screen_columns; ++column)
            append_utf8(text, cp437_glyph(character_at(video, row, column)));
        out += html_text(text) + "</text>\n";
    }
    return out + "</g>\n";
}

}  // namespace

// Gives an empty vector when libpng fails at any step.
std::vector<uint8_t> png_file(const ScreenPicture& picture) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // An error inside libpng jumps back here with a nonzero value, so every later call shares this
    // one cleanup. The test of info comes first because png_jmpbuf must not be reached with a null
    // png.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append_to, nullptr);
    // Depth 8 matches the one byte a pixel of ScreenPicture, so rows go out unpacked; each pixel
    // value must be below 16, the size of the palette.
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) palette[i] = {pc_palette[i].r, pc_palette[i].g, pc_palette[i].b};
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y)
        png_write_row(png, const_cast<png_bytep>(picture.pixels.data() + static_cast<size_t>(y) * picture.width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Closes an encoder that finish() never reached. The closing bytes still land in pending_, which
// is alive here, but they are not handed to the sink.
GifAnimation::~GifAnimation() {
    int error = 0;
    if (gif_) EGifCloseFile(gif_, &error);
}

// giflib's bytes wait in `pending_` and go on in pieces of a good size.
int GifAnimation::take_bytes(GifFileType* gif, const GifByteType* data, int length) {
    // UserData is the `this` given to EGifOpen. Returning the full length tells giflib that all
    // was written; a refusal by the sink shows only later, in pass_on.
    auto* animation = static_cast<GifAnimation*>(gif->UserData);
    animation->pending_.insert(animation->pending_.end(), data, data + length);
    return length;
}

bool GifAnimation::pass_on() {
    // After a failure the waiting bytes are dropped, not sent, so the sink gets nothing more once
    // it has refused a piece.
    if (!failed_ && !pending_.empty() && !out_(pending_)) failed_ = true;
    pending_.clear();
    return !failed_;
}

// The screen's size and colours, and the application extension that browsers read to loop for ever.
bool GifAnimation::open(const ScreenPicture& first) {
    int error = 0;
    gif_ = EGifOpen(this, take_bytes, &error);
    if (!gif_) return false;
    // Must come before the screen description, which writes the version header; the extensions
    // below belong to GIF89a.
    EGifSetGifVersion(gif_, true);
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = {pc_palette[i].r, pc_palette[i].g, pc_palette[i].b};
    ColorMapObject* map = GifMakeMapObject(16, colours);
    bool ok = map && EGifPutScreenDesc(gif_, first.width, first.height, 4, 0, map) == GIF_OK;
    GifFreeMapObject(map);  // the screen keeps a copy of its own
    static const GifByteType loop_name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block number 1, then a 16-bit repeat count of 0, which means no end.
    static const GifByteType loop_for_ever[] = {1, 0, 0};
    return ok && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif_, sizeof loop_name, loop_name) == GIF_OK &&
           EGifPutExtensionBlock(gif_, sizeof loop_for_ever, loop_for_ever) == GIF_OK &&
           EGifPutExtensionTrailer(gif_) == GIF_OK;
}

bool GifAnimation::put_frame(const ScreenPicture& picture, uint16_t delay_cs) {
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, delay_cs, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    // The control block applies to the image that follows it, so it goes first. The null colour
    // map makes the frame use the screen's palette.
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK &&
              EGifPutImageDesc(gif_, 0, 0, picture.width, picture.height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < picture.height; ++y)
        ok = EGifPutLine(gif_, const_cast<GifPixelType*>(picture.pixels.data() + y * picture.width), picture.width) ==
             GIF_OK;
    return ok;
}

bool GifAnimation::add(const ScreenPicture& picture, uint16_t delay_cs) {
    if (failed_) return false;
    // The first picture opens the GIF and fixes its screen size. A failure is kept in failed_, so
    // later calls return at once.
    if ((!gif_ && !open(picture)) || !put_frame(picture, delay_cs)) failed_ = true;
    return pass_on();
}

bool GifAnimation::finish() {
    int error = 0;
    // Closing writes the GIF's trailer into pending_, so pass_on has to follow. With no frame
    // added gif_ is null, which counts as a failure.
    const bool closed = gif_ && EGifCloseFile(gif_, &error) == GIF_OK;
    // Keeps the destructor from closing the encoder a second time.
    gif_ = nullptr;
    if (!closed) failed_ = true;
    return pass_on();
}

std::string svg_file(std::span<const uint8_t, video_buffer_bytes> video, CellWidth cell) {
    const int width = static_cast<int>(cell);
    std::string out =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
        std::to_string(screen_columns * width) + "\" height=\"" + std::to_string(screen_rows * glyph_height) +
        "\" shape-rendering=\"crispEdges\">\n<defs>\n";
    // Each character in use is defined once, and the cells refer to it by id, such as "g65".
    std::set<uint8_t> used;
    for (int i = 0; i < screen_rows * screen_columns; ++i) used.insert(video[2 * i]);
    for (const uint8_t c : used) out += "<path id=\"g" + std::to_string(c) + "\" d=\"" + glyph_path(c) + "\"/>\n";
    out += "</defs>\n";
    for (int row = 0; row < screen_rows; ++row) {
        for (int column = 0; column < screen_columns; ++column) {
            const uint8_t a = attribute_at(video, row, column), c = character_at(video, row, column);
            const std::string x = std::to_string(column * width), y = std::to_string(row * glyph_height);
            // Attribute 0x1F gives background 1 and foreground 15; 0x9F gives the same, since the
            // mask drops bit 7.
            out += "<rect x=\"" + x + "\" y=\"" + y + "\" width=\"" + std::to_string(width) +
                   "\" height=\"16\" fill=\"" + hex_colour(a >> 4 & 7) + "\"/>";
            if (!glyph_path(c).empty())
                out += "<use xlink:href=\"#g" + std::to_string(c) + "\" x=\"" + x + "\" y=\"" + y + "\" fill=\"" +
                       hex_colour(a & 15) + "\"/>";
            // Bit 0 is the glyph's eighth pixel, repeated in the ninth column so that lines join
            // across cells. In column 2 the cell starts at x = 18 and the extra pixel is at 26.
            // Other characters show only background there.
            if (cell == CellWidth::nine && c >= 0xC0 && c <= 0xDF)
                for (int r = 0; r < glyph_height; ++r)
                    if (glyph_row(c, r) & 1)
                        out += "<rect x=\"" + std::to_string(column * width + 8) + "\" y=\"" +
                               std::to_string(row * glyph_height + r) + "\" width=\"1\" height=\"1\" fill=\"" +
                               hex_colour(a & 15) + "\"/>";
        }
        out += "\n";
    }
    // Comes last so that it lies above the cells, where a selection can reach it.
    out += svg_text_layer(video, width);
    out += "</svg>\n";
    return out;
}

std::string html_file(std::span<const uint8_t, video_buffer_bytes> video, CellWidth cell, const std::string& title) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + html_text(title) +
           "</title></head>\n<body style=\"margin:0;background:#000\">\n" + svg_file(video, cell) + "</body></html>\n";
}

}  // namespace selfdoc
