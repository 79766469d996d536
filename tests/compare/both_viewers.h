// The comparison program's scenarios: a text, a key script and the PC's setup, played through both viewers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/both_viewers.h"

namespace selfdoc::compare {

using test::first_difference;
using test::images_carry_dos_viewer;
using test::packed_document;
using test::run_cpp_viewer;
using test::run_dos_viewer;
using test::ViewerRun;

struct Scenario {
    std::string name;
    std::string text;  // "\n" line ends; packed as CP437 bytes
    std::string keys;
    uint8_t mode = 3;
    std::vector<std::string> environment{};
    std::vector<FieldSetting> settings{};  // stored values other than the defaults
};

// Both viewers over one scenario, each in a folder of its own; the first difference, or empty.
std::string compare_scenario(const Scenario& scenario);

// Tests that play scenarios through both viewers: skipped where images carry no 16-bit viewer.
class AgreementTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!images_carry_dos_viewer()) GTEST_SKIP() << "the images pack builds carry no 16-bit viewer";
    }
    static void expect_agreement(const std::vector<Scenario>& scenarios) {
        for (const Scenario& s : scenarios)
            EXPECT_EQ(compare_scenario(s), "") << s.name << ", keys \"" << s.keys << "\"";
    }
};

}  // namespace selfdoc::compare
