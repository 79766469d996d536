// The DOSBox driver: a folder with the harness, the document and its keys, a generated configuration, and the records read back.
#include "dosbox_run.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <algorithm>

#include "front/key_script.h"
#include "image/pack.h"
#include "support/scratch_dir.h"

namespace selfdoc::dos {
namespace {

namespace fs = std::filesystem;

// Plays key scripts against documents in DOSBox and compares what the harness recorded with a
// played result. Cases are split by machine type; a session lays its cases into folders of their
// own, writes one configuration that visits them in turn, runs DOSBox once and then reads back the
// records and the files left behind. A case that cannot be laid gets its error and stays out of
// the configuration. Failures travel as text in a run's error, which first_difference looks at
// before anything else.
constexpr size_t header_bytes = 8;
// In the header, byte 0 is the kind, 'F' for a frame, bytes 1 and 2 are the cursor, byte 3 is the
// end's index and bytes 4 to 7 are the ticks, low byte first. The video buffer follows.
constexpr size_t record_bytes = header_bytes + video_buffer_bytes;
constexpr size_t harness_key_limit = 1000;
// The limit covers a whole session, so all its cases share it.
constexpr int dosbox_seconds = 60;  // a DOSBox that runs longer is stuck
// Indexed by byte 3 of the closing record, so the order must match the harness's numbers: 1 is
// "blocked".
constexpr const char* end_names[] = {"exit", "blocked", "ticks"};
// The run's own files in its folder; anything else there the document wrote.
constexpr std::string_view harness_files[] = {"HARNESS.COM", "DOC.EXE", "KEYS.BIN", "SCREENS.BIN"};

// Low byte first, and bits above the low 16 are dropped: 0x12345 is stored as 45 23.
void put_word(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put_dword(std::vector<uint8_t>& out, uint32_t value) {
    put_word(out, value & 0xFFFF);
    put_word(out, value >> 16);
}

// KEYS.BIN as the harness reads it.
std::vector<uint8_t> script_bytes(const KeyScript& script, uint8_t mode, uint32_t max_ticks) {
    // The fixed part takes 11 bytes: the mode, a word for the key count, and a dword each for the
    // script's end and max_ticks. Six bytes follow for each key, so two keys make 23.
    std::vector<uint8_t> out{mode};
    // The count fits a word because lay_case turns away scripts of more than 1000 keys.
    put_word(out, static_cast<uint32_t>(script.keys.size()));
    put_dword(out, script.end);
    put_dword(out, max_ticks);
    for (const ScriptKey& key : script.keys) {
        put_dword(out, key.due);
        out.push_back(key.key.scan);
        out.push_back(key.key.character);
    }
    return out;
}

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before DOSBox starts.
void write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// DOSBox's settings: drive C: is `folder`, where the harness runs in each of `case_folders` in turn.
std::string configuration(const fs::path& folder, bool hercules, const std::vector<std::string>& case_folders) {
    std::string text =
        std::string("[sdl]\noutput=surface\n[dosbox]\nmachine=") + (hercules ? "hercules" : "svga_s3") +
        "\nmemsize=4\n[cpu]\ncore=normal\ncycles=max\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
        "[autoexec]\nmount c \"" +
        folder.string() + "\"\nc:\n";
    for (const std::string& name : case_folders) text += "cd \\" + name + "\nHARNESS.COM\n";
    // Without this exit DOSBox would stay at its prompt after the last case until the time limit.
    return text + "exit\n";
}

DosboxRun read_records(const std::vector<uint8_t>& bytes) {
    DosboxRun run;
    // A record cut off at the end of the file is left out.
    for (size_t at = 0; at + record_bytes <= bytes.size(); at += record_bytes) {
        RecordedScreen screen;
        screen.cursor = {bytes[at + 1], bytes[at + 2]};
        std::copy_n(bytes.begin() + static_cast<long>(at + header_bytes), video_buffer_bytes, screen.video.begin());
        if (bytes[at] == 'F') {
            run.frames.push_back(screen);
            continue;
        }
        // Any kind but 'F' closes the run, and a later one would replace it.
        run.final = screen;
        run.end = bytes[at + 3] < std::size(end_names) ? end_names[bytes[at + 3]] : "?";
        // The top byte is widened to unsigned first, as a shift by 24 could reach the sign bit of
        // an int.
        run.ticks = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | uint32_t{bytes[at + 7]} << 24;
    }
    // An index outside the names gives "?", so an empty end means that no closing record came.
    if (run.end.empty()) run.error = "the harness recorded no end";
    return run;
}

std::string cell_text(uint8_t character, uint8_t attribute) {
    char text[24];
    std::snprintf(text, sizeof text, "%02Xh in %02Xh", unsigned{character}, unsigned{attribute});
    return text;
}

// A cell is a character and its attribute, 80 cells to a row of 160 bytes. A difference at byte
// 330 is reported as row 2 (330 / 160) and column 5 (330 % 160 / 2). An empty result means equal.
std::string screen_difference(const RecordedScreen& recorded, std::span<const uint8_t, video_buffer_bytes> video,
                              const std::string& which) {
    for (size_t i = 0; i < video_buffer_bytes; i += 2)
        if (recorded.video[i] != video[i] || recorded.video[i + 1] != video[i + 1])
            return which + ", row " + std::to_string(i / 160) + " column " + std::to_string(i % 160 / 2) + ": DOSBox " +
                   cell_text(recorded.video[i], recorded.video[i + 1]) + ", played " +
                   cell_text(video[i], video[i + 1]);
    return {};
}

// A played frame is text only: the recorded frame is compared as the same text.
std::string frame_difference(const RecordedScreen& recorded, const ScreenText& played, size_t index) {
    const ScreenText shown = screen_text(recorded.video);
    for (int row = 0; row < screen_rows; ++row)
        if (shown[row] != played[row])
            return "frame " + std::to_string(index) + ", row " + std::to_string(row) + ":\n  DOSBox \"" + shown[row] +
                   "\"\n  played \"" + played[row] + "\"";
    return {};
}

// The map sorts by name, so the result does not depend on the order in which the folder is listed.
std::map<std::string, std::string> document_files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || std::ranges::find(harness_files, name) != std::end(harness_files)) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[name] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    return files;
}

// The harness, the document and its keys in `folder`, made for them; an error when there is no run.
std::string lay_case(const fs::path& folder, const DosboxCase& run) {
    KeyScriptParse parsed = parse_key_script(run.keys);
    // Checked before the folder is made, so a refused script leaves nothing behind.
    if (!parsed.script || parsed.script->keys.size() > harness_key_limit)
        return "the key script does not parse or is too long for the harness";
    std::error_code failed;
    fs::create_directory(folder, failed);
    // The copy overwrites the error code, but it cannot succeed in a folder that was not made, so
    // one check after it covers both steps.
    fs::copy_file(fs::path(SELFDOC_DOS_PROGRAMS) / "harness.bin", folder / "HARNESS.COM", failed);
    if (failed) return "the harness cannot be laid into " + folder.string() + ": " + failed.message();
    write_file(folder / "DOC.EXE", image_file_bytes(*run.image));
    write_file(folder / "KEYS.BIN", script_bytes(*parsed.script, run.mode, run.max_ticks));
    return {};
}

// What the harness recorded in `folder`, and the files the document left there.
DosboxRun recorded_run(const fs::path& folder) {
    // A missing file reads as empty, which read_records turns into an error.
    std::ifstream in(folder / "SCREENS.BIN", std::ios::binary);
    const std::vector<uint8_t> records{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    DosboxRun run = read_records(records);
    run.files = document_files(folder);
    return run;
}

// DOSBox with `folder` as its home, so that it keeps its own settings file there; its exit status.
int run_dosbox(const fs::path& folder) {
    // The cd comes first because dosbox.conf and dosbox.log are relative names. The dummy drivers
    // spare DOSBox a display and a sound device.
    const std::string command = "cd '" + folder.string() + "' && HOME='" + folder.string() +
                                "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout " +
                                std::to_string(dosbox_seconds) +
                                " dosbox -conf dosbox.conf -noconsole >dosbox.log 2>&1";
    return std::system(command.c_str());
}

// The cases `chosen` (indices into `cases`) one after another in one DOSBox, each in a folder of its own.
void run_session(const std::vector<DosboxCase>& cases, const std::vector<size_t>& chosen, bool hercules,
                 std::vector<DosboxRun>& runs) {
    const test::ScratchFolder scratch;
    const fs::path& folder = scratch.path();
    std::vector<std::string> names;  // the folders of the cases laid, in the order of `laid`
    std::vector<size_t> laid;
    for (const size_t index : chosen) {
        // Numbered by cases laid, not by index: with cases 0, 2 and 4 chosen and 2 refused, case 4
        // runs in C1. The loop after the run relies on names and laid staying in step.
        const std::string name = "C" + std::to_string(names.size());
        runs[index].error = folder.empty() ? "no temporary folder" : lay_case(folder / name, cases[index]);
        if (!runs[index].error.empty()) continue;
        names.push_back(name);
        laid.push_back(index);
    }
    if (laid.empty()) return;
    std::ofstream(folder / "dosbox.conf") << configuration(folder, hercules, names);
    const int status = run_dosbox(folder);
    for (size_t n = 0; n < laid.size(); ++n) {
        runs[laid[n]] = recorded_run(folder / names[n]);
        // The status belongs to the whole session, so each laid case gets this error, in place of
        // one from its records. The frames and files already read are kept.
        if (status != 0) runs[laid[n]].error = "DOSBox ended with status " + std::to_string(status);
    }
}

}  // namespace

bool dosbox_available() { return std::system("command -v dosbox >/dev/null 2>&1") == 0; }

// Results come back in the order of the cases although they run in groups, since run_session
// writes them by index.
std::vector<DosboxRun> run_in_dosbox(const std::vector<DosboxCase>& cases) {
    std::vector<DosboxRun> runs(cases.size());
    // A configuration names one machine, so mode 7 needs a DOSBox of its own. Modes 3, 7 and 2
    // give a session with cases 0 and 2, then one with case 1.
    for (const bool hercules : {false, true}) {
        std::vector<size_t> chosen;
        for (size_t i = 0; i < cases.size(); ++i)
            if ((cases[i].mode == 7) == hercules) chosen.push_back(i);
        if (!chosen.empty()) run_session(cases, chosen, hercules, runs);
    }
    return runs;
}

DosboxRun run_in_dosbox(const DocumentImage& image, const std::string& keys, uint8_t mode, uint32_t max_ticks) {
    // One case gives one result, so front is there. The case holds a pointer to the image, which
    // outlives the call.
    return run_in_dosbox({{&image, keys, mode, max_ticks}}).front();
}

// Stops at the first difference, in the order error, frames, final screen, cursor, end, ticks,
// files; an empty string means that all agree. A null played_files leaves the files out.
std::string first_difference(const DosboxRun& dosbox, const PlayResult& played,
                             const std::map<std::string, std::string>* played_files) {
    if (!dosbox.error.empty()) return dosbox.error;
    // Shared frames are compared before the counts, so a run that went astray is reported by the
    // frame where it parted and not just by its length.
    const size_t common = std::min(dosbox.frames.size(), played.frames.size());
    for (size_t i = 0; i < common; ++i)
        if (auto d = frame_difference(dosbox.frames[i], played.frames[i], i); !d.empty()) return d;
    if (dosbox.frames.size() != played.frames.size())
        return "frames: DOSBox " + std::to_string(dosbox.frames.size()) + ", played " +
               std::to_string(played.frames.size());
    // Unlike the frames, the final screen is compared with its attributes.
    if (auto d = screen_difference(dosbox.final, played.video, "final screen"); !d.empty()) return d;
    if (dosbox.final.cursor != played.cursor)
        return "cursor: DOSBox " + std::to_string(dosbox.final.cursor.row) + "," +
               std::to_string(dosbox.final.cursor.column) + ", played " + std::to_string(played.cursor.row) + "," +
               std::to_string(played.cursor.column);
    if (dosbox.end != played.end) return "end: DOSBox " + dosbox.end + ", played " + played.end;
    if (dosbox.ticks != played.ticks)
        return "ticks: DOSBox " + std::to_string(dosbox.ticks) + ", played " + std::to_string(played.ticks);
    if (played_files && dosbox.files != *played_files) {
        std::string names = "files differ: DOSBox";
        // Names and sizes are listed, not contents; if the two lists look alike, the contents
        // differ.
        for (const auto& [name, bytes] : dosbox.files)
            names += " " + name + " (" + std::to_string(bytes.size()) + " bytes)";
        names += ", played";
        for (const auto& [name, bytes] : *played_files)
            names += " " + name + " (" + std::to_string(bytes.size()) + " bytes)";
        return names;
    }
    return {};
}

}  // namespace selfdoc::dos
