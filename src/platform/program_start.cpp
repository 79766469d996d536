// DOS program services of the virtual PC: the memory block, starting the command interpreter, the exit.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/virtual_pc.h"

namespace selfdoc {
namespace {

constexpr size_t max_program_path = 256;
constexpr std::string_view interpreter_switch = "/C ";  // the tail the viewer hands the interpreter
constexpr uint8_t longest_tail = 126;                   // what DOS hands a program before the carriage return
constexpr std::string_view comspec_entry = "COMSPEC=";

// Word `index` of a parameter block in memory.
uint16_t word_at(const VirtualPc& pc, FarPointer block, uint16_t offset) {
    const uint32_t at = (uint32_t{block.segment} << 4) + block.offset + offset;
    return static_cast<uint16_t>(pc.read_linear(at) | pc.read_linear(at + 1) << 8);
}

// The command tail as DOS hands it on: a count byte, then that many bytes up to the first carriage
// return, and never more than 126.
std::string read_command_tail(const VirtualPc& pc, FarPointer tail) {
    const uint32_t at = (uint32_t{tail.segment} << 4) + tail.offset;
    const uint8_t count = std::min(pc.read_linear(at), longest_tail);
    std::string text;
    for (uint8_t i = 0; i < count; ++i) {
        const auto byte = static_cast<char>(pc.read_linear(at + 1 + i));
        if (byte == '\r') break;
        text.push_back(byte);
    }
    return text;
}

// DOS loads only a program file it finds: a host path to an executable file.
bool can_start(const std::string& program) {
    struct stat info {};
    return !program.empty() && stat(program.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(program.c_str(), X_OK) == 0;
}

}  // namespace

void VirtualPc::resize_memory(uint16_t paragraphs) {
    if (!drained_ && memory_resizes_.size() < kept_records) memory_resizes_.push_back(paragraphs);
}

// The value of the environment's COMSPEC, the one program a start may load.
std::optional<std::string> VirtualPc::comspec() const {
    for (auto entry = environment_.begin(); entry != environment_.end() && *entry != 0;) {
        const auto end = std::find(entry, environment_.end(), uint8_t{0});
        const std::string text(entry, end);
        if (text.starts_with(comspec_entry)) return text.substr(comspec_entry.size());
        entry = end == environment_.end() ? end : end + 1;
    }
    return std::nullopt;
}

// Load and execute: only the command interpreter that COMSPEC names, a program file on the host, is
// loaded; anything else fails as a program DOS cannot find. The tail "/C text" becomes the host form,
// the program with "-c" and the text as one argument. The client starts it and awaits it.
void VirtualPc::exec_program(FarPointer path, FarPointer parameter_block) {
    dos_error_ = DosError::file_not_found;
    if (drained_) return;
    const std::optional<std::string> program = read_zero_terminated(path, max_program_path);
    if (!program || program != comspec() || !can_start(*program)) return;
    dos_error_ = DosError::none;
    const FarPointer tail{word_at(*this, parameter_block, 4), word_at(*this, parameter_block, 2)};
    std::string text = read_command_tail(*this, tail);
    if (commands_.size() < kept_records) commands_.push_back(text);
    else ++commands_not_listed_;
    if (text.starts_with(interpreter_switch)) text.erase(0, interpreter_switch.size());
    client_.flush(*this, Flush::program_start);
    client_.run_interpreter(*this, *program, text);
}

// DOS closes the program's files, printers included, when it ends.
void VirtualPc::exit_program(uint8_t code) {
    if (exited_) return;
    close_all_files();
    exited_ = true;
    exit_code_ = code;
    client_.flush(*this, Flush::program_exit);
}

}  // namespace selfdoc
