// Helpers for the command scenarios: a headless run with an environment, rows read back, a scratch directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/document_image.h"
#include "front/player.h"

namespace selfdoc::test {

inline PlayResult run_document(const DocumentImage& document, std::string keys,
                               std::vector<std::string> environment = {}, std::string printer = "lp") {
    PlayOptions options;
    options.keys = std::move(keys);
    options.environment = std::move(environment);
    options.printer_command = std::move(printer);
    PlayResult result = play(document, options);
    EXPECT_TRUE(result.ok) << result.error;
    return result;
}

// The 80 character bytes of a row of the final screen, or of a recorded frame (as UTF-8 text).
inline std::string row_text(const PlayResult& result, int row) {
    std::string text;
    for (int c = 0; c < 80; ++c) text += static_cast<char>(result.character_at(row, c));
    return text;
}

inline std::string padded(std::string_view shown) {
    std::string text(shown);
    text.resize(80, ' ');
    return text;
}

inline std::string field_text(const DocumentImage& image, Block block) {
    const auto bytes = image.bytes(block);
    return {bytes.begin(), bytes.end()};
}

inline std::string stored_text(const DocumentImage& image) {
    const auto length = image.get(field::text_length);
    std::string text;
    for (uint16_t i = 0; i < length; ++i) text += static_cast<char>(image.byte(static_cast<uint16_t>(field::text_address + i)));
    return text;
}

inline std::string file_contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs each test in a fresh empty directory, so that files a command or a write makes land there.
class InScratchDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "selfdoc-commands-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
        std::filesystem::current_path(scratch_);
    }
    void TearDown() override {
        std::filesystem::current_path(home_);
        std::filesystem::remove_all(scratch_);
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch_))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::filesystem::path home_;
    std::filesystem::path scratch_;
};

}  // namespace selfdoc::test
