// A fresh folder for a test's files, removed when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace selfdoc::test {

// Reads in binary mode, so the string holds exactly the bytes on disk. A file that cannot be
// opened gives an empty string, the same as an empty file.
inline std::string file_contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir_.empty()) << "no folder in " << std::filesystem::temp_directory_path(); }
    std::string contents(const std::string& name) const { return file_contents(dir_ / name); }

    ScratchFolder folder_;
    const std::filesystem::path dir_ = folder_.path();
};

// Runs each test in a fresh empty folder, its working folder, so that files a command or a write makes
// land there (a scenario plays there when the test names dir_: run_document_in).
class InScratchDirectory : public ScratchDir {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScratchDir::SetUp());
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        if (!home_.empty()) std::filesystem::current_path(home_);
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::filesystem::path home_;
};

}  // namespace selfdoc::test
