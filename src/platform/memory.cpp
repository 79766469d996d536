// Memory of the virtual PC: the program segment over the image, the environment block, and the setup.
#include "platform/virtual_pc.h"

namespace selfdoc {
namespace {

constexpr uint32_t linear(uint16_t segment) { return uint32_t{segment} << 4; }
constexpr uint32_t linear(FarPointer p) { return linear(p.segment) + p.offset; }
constexpr uint32_t max_dollar_string = 0x10000;  // print_string reads at most one segment's worth

}  // namespace

VirtualPc::VirtualPc(DocumentImage& image, PcClient& client, VirtualPcSetup setup)
    : image_(image), client_(client), video_mode_(setup.video_mode) {
    build_environment(setup.environment);
    image_.set(psp::environment_segment, environment_segment);
}

// Host files left open are closed; printer output not closed by the viewer is not printed.
VirtualPc::~VirtualPc() {
    for (OpenFile& file : files_)
        if (file.kind == OpenFile::Kind::host_file) (void)file.host->close();
}

// "NAME=VALUE" strings, each ended by a zero byte, then one more zero byte. Strings that would not fit
// in the block are left out.
void VirtualPc::build_environment(const std::vector<std::string>& environment) {
    for (const std::string& entry : environment) {
        if (environment_.size() + entry.size() + 2 > environment_capacity) break;
        environment_.insert(environment_.end(), entry.begin(), entry.end());
        environment_.push_back(0);
    }
    environment_.push_back(0);
}

uint16_t VirtualPc::program_segment() { return loaded_segment; }

uint8_t VirtualPc::read_linear(uint32_t address) const {
    const uint32_t program = linear(loaded_segment);
    if (address >= program && address < program + DocumentImage::size)
        return image_.byte(static_cast<uint16_t>(address - program));
    const uint32_t block = linear(environment_segment);
    if (address >= block && address < block + environment_.size()) return environment_[address - block];
    return 0;
}

uint8_t VirtualPc::read_memory(FarPointer address) { return read_linear(linear(address)); }

std::optional<std::string> VirtualPc::read_zero_terminated(FarPointer address, size_t limit) const {
    std::string text;
    for (uint32_t at = linear(address); text.size() < limit; ++at) {
        const uint8_t byte = read_linear(at);
        if (byte == 0) return text;
        text.push_back(static_cast<char>(byte));
    }
    return std::nullopt;
}

// DOS console output: every byte before the "$" goes through the teletype.
void VirtualPc::print_string(FarPointer text) {
    const uint32_t start = linear(text);
    for (uint32_t i = 0; i < max_dollar_string; ++i) {
        const uint8_t byte = read_linear(start + i);
        if (byte == '$') return;
        write_teletype(byte);
    }
}

}  // namespace selfdoc
