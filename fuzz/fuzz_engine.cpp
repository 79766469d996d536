// Fuzzes the 8086 engine with the sandbox as invariants: any bytes in the code areas and any stored
// field varied, run on a PC whose client checks every host file, program start and printer output the
// code reaches, and every record the PC keeps, against the sandbox's bounds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "emulated/engine.h"
#include "fuzz_document.h"
#include "front/key_script.h"
#include "host/document_file.h"
#include "image/pack.h"
#include "platform/sandbox.h"

namespace selfdoc::fuzzing {
namespace {

constexpr uint32_t engine_ticks = 200;
constexpr EngineLimits engine_limits{.instructions_between_waits = 100'000, .key_reads_after_end = 50};
constexpr uint8_t video_modes[] = {3, 7, 2, 3};
constexpr std::string_view interpreter = "/bin/sh";
constexpr size_t longest_argument = 126;  // the tail DOS hands on

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "fuzz_engine: %s\n", what.c_str());
    std::abort();
}

// The bytes the code's writes took in all, into host files and printers.
struct Output {
    uint64_t taken = 0;
    void take(uint64_t bytes) {
        taken += bytes;
        if (taken > sandbox_run_bytes) fault("the run wrote " + std::to_string(taken) + " bytes");
    }
};

// A host file as the default client opens it, with the bytes its writes take counted.
class CountedFile final : public HostFile {
public:
    CountedFile(std::unique_ptr<HostFile> file, Output& output) : file_(std::move(file)), output_(output) {}
    HostWrite write(std::span<const uint8_t> bytes) override {
        HostWrite written = file_->write(bytes);
        taken_ += written.taken.value_or(0);
        if (taken_ > sandbox_file_bytes) fault("a file took " + std::to_string(taken_) + " bytes");
        output_.take(written.taken.value_or(0));
        return written;
    }
    std::string close() override { return file_->close(); }

private:
    std::unique_ptr<HostFile> file_;
    Output& output_;
    uint64_t taken_ = 0;
};

// The engine's host: keys from the script in virtual time, a drain at the tick budget, and a check of
// everything the sandbox lets through to the host.
class SandboxWatch final : public PcClient {
public:
    SandboxWatch(KeyScript script, bool comspec) : keys_(script.keys.begin(), script.keys.end()), comspec_(comspec) {}

    void flush(VirtualPc&, Flush) override {}
    void await_key(VirtualPc& pc) override {
        if (keys_.empty()) return pc.drain();
        pc.set_ticks(std::max(pc.ticks(), keys_.front().due));
        deliver(pc);
    }
    void time_passes(VirtualPc& pc, Poll why) override {
        if (why == Poll::retrace_poll) return;
        pc.set_ticks(pc.ticks() + 1);
        deliver(pc);
        if (pc.ticks() >= engine_ticks) pc.drain();
    }
    void run_interpreter(VirtualPc&, const std::string& program, const std::string& argument) override {
        if (!comspec_ || program != interpreter) fault("a start of '" + program + "' without its COMSPEC");
        if (argument.size() > longest_argument || argument.find('\r') != std::string::npos)
            fault("an interpreter argument of " + std::to_string(argument.size()) + " bytes");
    }
    bool printer_output(VirtualPc&, std::span<const uint8_t> bytes) override {
        if (bytes.size() > sandbox_file_bytes) fault("a printer took " + std::to_string(bytes.size()) + " bytes");
        output_.take(bytes.size());
        return true;
    }
    OpenedHostFile open_host_file(const std::string& path, bool create) override {
        if (path.find('/') != std::string::npos || path == "..")
            fault("the host path '" + path + "' reaches out of the working folder");
        OpenedHostFile opened = PcClient::open_host_file(path, create);
        if (opened.file) opened.file = std::make_unique<CountedFile>(std::move(opened.file), output_);
        return opened;
    }

private:
    void deliver(VirtualPc& pc) {
        while (!keys_.empty() && keys_.front().due <= pc.ticks() && pc.push_key(keys_.front().key)) keys_.pop_front();
    }

    std::deque<ScriptKey> keys_;
    bool comspec_;
    Output output_;
};

// A document that reaches the host when its viewer runs as built: T writes, X starts a command.
std::unique_ptr<DocumentImage> packed_viewer() {
    std::string text;
    for (int line = 1; line <= 40; ++line)
        text += "line " + std::to_string(line) + (line == 25 ? " ~/X{echo ran > RAN.TXT}" : "") + "\n";
    PackOptions options;
    options.name = "FUZZ.TXT";
    options.encoding = TextEncoding::cp437;
    const PackResult packed = pack_document({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, options);
    if (!packed.ok()) fault("the document does not pack");
    LoadedDocument loaded = load_document_bytes(packed.file, "FUZZ.EXE");
    if (!loaded.image) fault("the packed document does not read back");
    return std::move(loaded.image);
}

// Code bytes at their load addresses from 0100h; only those that fall in a code area are laid in.
void lay_code(DocumentImage& image, std::string_view code) {
    for (const LayoutRow& area : code_area_table)
        for (uint16_t at = area.address; at < area.address + area.width; ++at)
            if (const size_t i = at - psp::image_start; i < code.size())
                image.set_byte(at, static_cast<uint8_t>(code[i]));
}

// The folder holds what the code made there, each file within its bound; it is emptied for the next run.
void check_and_empty_folder() {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(fs::current_path())) {
        if (!entry.is_regular_file() || entry.file_size() > sandbox_file_bytes)
            fault("the folder holds " + entry.path().filename().string() + ", no file within its bound");
        fs::remove(entry.path());
    }
}

void check_records(const VirtualPc& pc) {
    if (pc.written().size() > kept_records || pc.commands().size() > kept_records ||
        pc.memory_resizes().size() > kept_records)
        fault("the PC kept more than " + std::to_string(kept_records) + " records of a kind");
}

// An input: a settings byte (bit 0: COMSPEC names the interpreter; bits 1 and 2: the video mode), the
// field edits, a length byte and that many bytes of key script, then the code from 0100h.
struct EngineInput {
    uint8_t settings = 0;
    std::string_view edits, keys, code;
};

EngineInput split_engine_input(std::string_view input) {
    EngineInput split;
    if (input.empty()) return split;
    split.settings = static_cast<uint8_t>(input[0]);
    const FieldEdits fields = split_field_edits(input.substr(1));
    split.edits = fields.edits;
    if (fields.rest.empty()) return split;
    const size_t length = std::min<size_t>(static_cast<uint8_t>(fields.rest[0]), fields.rest.size() - 1);
    split.keys = fields.rest.substr(1, length);
    split.code = fields.rest.substr(1 + length);
    return split;
}

}  // namespace
}  // namespace selfdoc::fuzzing

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    selfdoc::fuzzing::enter_scratch_folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace selfdoc;
    using namespace selfdoc::fuzzing;
    static const std::unique_ptr<DocumentImage> viewer = packed_viewer();
    const EngineInput input = split_engine_input({reinterpret_cast<const char*>(data), size});
    KeyScriptParse keys = parse_key_script(input.keys);
    auto image = std::make_unique<DocumentImage>(*viewer);
    apply_field_edits(*image, input.edits);
    lay_code(*image, input.code);
    const bool comspec = input.settings & 1;
    SandboxWatch watch(keys.script.value_or(KeyScript{}), comspec);
    VirtualPcSetup setup{video_modes[(input.settings >> 1) & 3], {}};
    if (comspec) setup.environment.push_back("COMSPEC=" + std::string(interpreter));
    {
        VirtualPc pc(*image, watch, setup);
        (void)run_image_code(*image, pc, engine_limits);
        if (!pc.exited()) pc.exit_program(0);  // as the player ends a run: DOS closes the files
        check_records(pc);
    }
    check_and_empty_folder();
    return 0;
}
