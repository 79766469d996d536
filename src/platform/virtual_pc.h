// The virtual PC: the hosted implementation of every PC service, and the client interface of its front end.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "layout/document_image.h"
#include "platform/pc.h"

namespace selfdoc {

class VirtualPc;

// What a write to a host file did: the count taken (short: the disk is full) or nullopt on a failure,
// and, when anything went wrong, what did ("short write: ...", "write failed: ...").
struct HostWrite {
    std::optional<uint16_t> taken;
    std::string error;
};

// A host file that a DOS handle writes to, opened through the PC's client.
class HostFile {
public:
    virtual ~HostFile() = default;
    // Writes `bytes` at the file position. No bytes at all cut the file at its position, as DOS does.
    virtual HostWrite write(std::span<const uint8_t> bytes) = 0;
    // Empty, or what failed ("close failed: ...").
    virtual std::string close() = 0;
};

// A host file opened, or the errno value that says why it could not be.
struct OpenedHostFile {
    std::unique_ptr<HostFile> file;
    int error = 0;
};

// Why the viewer is polling when the PC lets time pass.
enum class Poll : uint8_t {
    key_check,     // peek_key found the buffer empty (reported "no key" already)
    tick_read,     // read_ticks has just handed out the count
    retrace_poll,  // read_crt_status read the CRT status port (one read in retrace_reads_per_poll)
};

// Reads of the CRT status port per retrace_poll that the client hears of.
inline constexpr uint8_t retrace_reads_per_poll = 64;

// Moments at which the screen is complete and a front end may show it.
enum class Flush : uint8_t {
    key_read,       // read_key was called, before it looks at the buffer (every call)
    program_start,  // a command interpreter is about to start
    program_exit,   // exit_program was called: the viewer returns now
};

// A front end of the virtual PC: the headless player, or the terminal. The PC calls it when the
// viewer waits or reaches the host. Every hook runs on the viewer's thread and may call the PC back
// (push_key, set_ticks, write_teletype, drain).
class PcClient {
public:
    virtual ~PcClient() = default;

    // The screen is in a state worth showing: mirror video() and cursor(), replay take_scrolls().
    virtual void flush(VirtualPc& pc, Flush why) = 0;
    // read_key found the buffer empty. Return once a key has been pushed, or after drain(); if neither
    // happened the PC calls again.
    virtual void await_key(VirtualPc& pc) = 0;
    // The viewer polls (see Poll): advance the tick count, sleep, take in keys, as the front end keeps time.
    virtual void time_passes(VirtualPc& pc, Poll why) = 0;
    // Start `program` with the arguments "-c" and `argument` (one argument, never split) and await it.
    // Its output belongs on the PC screen (headless: written through write_teletype).
    virtual void run_interpreter(VirtualPc& pc, const std::string& program, const std::string& argument) = 0;
    // The bytes a printer device received, handed over when the viewer closes it. False: the printer
    // command could not be started, failed, or was ended for taking too long (the close fails).
    virtual bool printer_output(VirtualPc& pc, std::span<const uint8_t> bytes) = 0;
    // The host path a DOS create (made or emptied) or open (it must exist; read and write) names, as
    // typed. By default a file of the host's own file system.
    virtual OpenedHostFile open_host_file(const std::string& path, bool create);
    // A drained PC has just answered a key read with Esc. A document can keep a viewer from ever
    // winding down (a command on the first page runs again after every key); a client that can stop
    // watching such a run does so here. By default nothing happens.
    virtual void drained_key_read(VirtualPc&) {}
};

// What the PC is set up with.
struct VirtualPcSetup {
    uint8_t video_mode = 3;                // what get_video_mode reports
    std::vector<std::string> environment;  // "NAME=VALUE" strings of the DOS environment block, in order
};

// A window scroll as the BIOS made it, so that a terminal can replay it as a terminal scroll.
struct WindowScroll {
    ScreenWindow window;  // clipped to the screen
    uint8_t count = 0;    // lines moved; 0: the window was cleared
    bool up = true;       // true: lines move up, new lines at the bottom
    uint8_t fill = 0x07;  // attribute of the lines that came in
};

// Rows of the screen, one bit each (bit r: row r).
using RowSet = std::bitset<screen_rows>;

// Rows `top` to `bottom` of the screen, as one mask; none when bottom < top, and none past the last row.
inline RowSet rows_between(int top, int bottom) {
    bottom = std::min<int>(bottom, screen_rows - 1);
    if (bottom < top) return {};
    return RowSet{((1UL << (bottom - top + 1)) - 1) << top};
}

// Whether a scroll moves whole rows of the screen, so that a terminal can move its own rows with it.
inline bool moves_whole_rows(const WindowScroll& scroll) {
    return scroll.count > 0 && scroll.window.left == 0 && scroll.window.right == screen_columns - 1;
}

// A file or device the viewer tried to write, in the order it was created or opened.
struct WrittenFile {
    std::string name;   // as the viewer named it
    uint32_t bytes;     // bytes written to it (0 when it could not be created or opened)
    std::string error;  // empty, or what failed first: the create and open, a write or the close
};

class VirtualPc final : public Pc {
public:
    static constexpr uint16_t loaded_segment = 0x1000;        // where the program segment prefix lies
    static constexpr uint16_t environment_segment = 0x0800;   // the environment block, below the program
    static constexpr uint16_t environment_capacity = 0x8000;  // bytes the block may take (up to the program)
    static constexpr uint8_t keyboard_capacity = 15;          // keys the BIOS buffer holds
    static constexpr uint16_t colour_video_segment = selfdoc::colour_video_segment;
    static constexpr uint16_t mono_video_segment = selfdoc::mono_video_segment;
    static constexpr uint16_t colour_status_port = colour_crt_status_port;
    static constexpr uint16_t mono_status_port = mono_crt_status_port;
    static constexpr KeyPress esc_key = pressed(pc_key::esc);

    // Writes the environment segment into the prefix word at 2Ch of `image`.
    VirtualPc(DocumentImage& image, PcClient& client, VirtualPcSetup setup);
    ~VirtualPc() override;
    VirtualPc(const VirtualPc&) = delete;
    VirtualPc& operator=(const VirtualPc&) = delete;

    // INT 10h video.
    uint8_t get_video_mode() override;
    void set_cursor(uint8_t row, uint8_t column) override;
    CursorPosition get_cursor() override;
    void scroll_window_up(uint8_t count, ScreenWindow window, uint8_t fill_attribute) override;
    void scroll_window_down(uint8_t count, ScreenWindow window, uint8_t fill_attribute) override;
    void write_char_attr(uint8_t character, uint8_t attribute, uint16_t count) override;
    void write_cells(uint8_t row, uint8_t column, std::span<const uint8_t> cells) override;
    void write_teletype(uint8_t character) override;
    // INT 16h keyboard.
    KeyPress read_key() override;
    std::optional<KeyPress> peek_key() override;
    // INT 1Ah timer.
    TickCount read_ticks() override;
    // INT 21h DOS.
    void print_string(FarPointer text) override;
    std::optional<uint16_t> create_file(FarPointer path) override;
    std::optional<uint16_t> open_file(FarPointer path) override;
    std::optional<uint16_t> write_file(uint16_t handle, FarPointer buffer, uint16_t count) override;
    bool close_file(uint16_t handle) override;
    void resize_memory(uint16_t paragraphs) override;
    void exec_program(FarPointer path, FarPointer parameter_block) override;
    void exit_program(uint8_t code) override;
    uint16_t program_segment() override;
    uint8_t read_memory(FarPointer address) override;
    // Display hardware.
    uint8_t read_crt_status(uint16_t port) override;
    void disable_interrupts() override;
    void enable_interrupts() override;
    void store_video_word(uint16_t segment, uint16_t offset, uint16_t cell) override;
    void store_cells_in_retrace(uint16_t port, uint16_t segment, uint16_t offset,
                                std::span<const uint8_t> cells) override;

    // The front end's side.
    std::span<const uint8_t, video_buffer_bytes> video() const { return video_; }
    CursorPosition cursor() const { return cursor_; }
    // Window scrolls since the last take, in order; the span holds until the next take.
    std::span<const WindowScroll> take_scrolls();
    // Rows whose cells changed since the last take, beyond what the scrolls since then moved: a row that
    // a whole-row scroll moved carries its mark along, and the rows it brought in are marked.
    RowSet take_changed_rows();
    uint32_t bells() const { return bells_; }  // BEL characters written so far
    bool push_key(KeyPress key);               // false when the buffer is full
    uint8_t keys_waiting() const { return key_count_; }
    uint32_t ticks() const { return ticks_; }
    void set_ticks(uint32_t ticks) { ticks_ = ticks; }
    bool interrupts_enabled() const { return interrupts_enabled_; }
    // Winds the viewer down: every key read gives Esc, and a key check finds Esc as if at most 15 Esc
    // keys waited (an empty check lets time pass and brings 15 again), so loops that drop or watch
    // keys end. Files cannot be opened, no program starts, nothing more is recorded.
    void drain() { drained_ = true; }
    bool drained() const { return drained_; }
    bool exited() const { return exited_; }
    uint8_t exit_code() const { return exit_code_; }

    // Records of what the viewer did.
    const std::vector<WrittenFile>& written() const { return written_; }
    const std::vector<std::string>& commands() const { return commands_; }  // tails without their CR
    const std::vector<uint16_t>& memory_resizes() const { return memory_resizes_; }

    // Linear memory as the PC maps it: the program segment onto the image, the environment block, else 0.
    uint8_t read_linear(uint32_t linear) const;
    // A zero-terminated string at `address`, at most `limit` bytes; nothing when no zero comes in time.
    std::optional<std::string> read_zero_terminated(FarPointer address, size_t limit) const;

private:
    // A DOS file handle's target.
    struct OpenFile {
        enum class Kind : uint8_t { closed, host_file, printer, null_device } kind = Kind::closed;
        std::unique_ptr<HostFile> host;  // host_file: where its bytes go
        std::vector<uint8_t> printed;    // printer: bytes collected until the close
        size_t record = 0;               // index in written_
    };
    static constexpr uint16_t first_handle = 5;  // 0 to 4 are the standard devices
    static constexpr size_t handle_count = 15;

    void store_video_byte(uint32_t offset, uint8_t byte);  // one byte of a video store, dropped past the page
    size_t cells_before_retrace_poll() const;
    void store_cells_between_polls(uint16_t segment, uint16_t offset, std::span<const uint8_t> cells);
    void store_video_words(uint16_t segment, uint16_t offset, std::span<const uint8_t> cells);
    uint16_t cell_index() const { return static_cast<uint16_t>(cursor_.row * screen_columns + cursor_.column); }
    void put_cell(uint16_t cell, uint8_t character, std::optional<uint8_t> attribute);
    const uint8_t* blank_row(uint8_t fill);
    void scroll_window(uint8_t count, ScreenWindow window, uint8_t fill, bool up);
    void mark_scroll(const WindowScroll& scroll);
    void teletype_line_feed();
    std::optional<uint16_t> open_target(FarPointer path, bool create);
    std::optional<uint16_t> take_handle(OpenFile file, std::string name, bool create);
    void record_failed_open(const std::string& name, bool create, int error);
    size_t record_for(std::string name, bool create);
    void note_error(const OpenFile& file, std::string error);
    std::optional<uint16_t> write_host_file(OpenFile& file, std::span<const uint8_t> bytes);
    OpenFile* file_of(uint16_t handle);
    void close_all_files();
    void build_environment(const std::vector<std::string>& environment);

    DocumentImage& image_;
    PcClient& client_;
    uint8_t video_mode_;
    // Linear address of the video window of the adapter the mode belongs to: B000h:0 for mode 7, else B800h:0.
    uint32_t adapter_window_ = uint32_t{video_mode_ == 7 ? mono_video_segment : colour_video_segment} << 4;
    static std::array<uint8_t, video_buffer_bytes> blank_video();
    std::array<uint8_t, video_buffer_bytes> video_ = blank_video();  // 80 x 25 cells: character, attribute
    CursorPosition cursor_{};                                        // BIOS cursor of page 0, as last set
    static constexpr size_t row_bytes = screen_columns * cell_bytes;
    std::array<uint8_t, row_bytes> blank_row_{};  // blank cells in blank_row_fill_, once it is set
    std::optional<uint8_t> blank_row_fill_;
    std::vector<WindowScroll> scrolls_;        // since the last take_scrolls
    std::vector<WindowScroll> taken_scrolls_;  // what the last take_scrolls handed out
    RowSet changed_rows_ = RowSet{}.set();     // since the last take_changed_rows
    uint32_t bells_ = 0;
    std::array<KeyPress, keyboard_capacity> keys_{};  // ring buffer of typed keys
    uint8_t key_first_ = 0;                           // index of the oldest key
    uint8_t key_count_ = 0;
    uint32_t ticks_ = 0;         // ticks since midnight
    uint8_t retrace_reads_ = 0;  // reads of the status port, modulo 256; bit 0 is the retrace bit
    bool interrupts_enabled_ = true;
    std::vector<uint8_t> environment_;  // the environment block's bytes
    std::array<OpenFile, handle_count> files_{};
    bool drained_ = false;
    uint8_t drained_escapes_ = keyboard_capacity;  // Esc keys a drained keyboard holds now
    std::optional<size_t> failed_create_;          // record of a create that failed, for the open after it
    bool exited_ = false;
    uint8_t exit_code_ = 0;
    std::vector<WrittenFile> written_;
    std::vector<std::string> commands_;
    std::vector<uint16_t> memory_resizes_;
};

}  // namespace selfdoc
