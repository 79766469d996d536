// Memory of the virtual PC: the program segment over the image and the environment block's layout.
#include <gtest/gtest.h>

#include <memory>

#include "platform/test_client.h"

namespace selfdoc {
namespace {

using test::PcFixture;

TEST(EnvironmentBlock, HoldsTheStringsInOrderWithAFinalZeroAndIsNamedInThePrefix) {
    auto f = std::make_unique<PcFixture>(VirtualPcSetup{3, {"PATH=C:\\DOS", "COMSPEC=/bin/sh"}});
    const uint16_t segment = f->image.get(psp::environment_segment);
    EXPECT_EQ(segment, VirtualPc::environment_segment);
    // The length is given because the text holds zeros, at which a plain literal would be cut: 11
    // + 1 bytes for PATH, 15 + 1 for COMSPEC and the final zero make 29.
    const std::string expected("PATH=C:\\DOS\0COMSPEC=/bin/sh\0\0", 29);
    std::string block;
    // Reads three bytes beyond the block, which must be zero too.
    for (uint16_t i = 0; i < expected.size() + 3; ++i) block += static_cast<char>(f->pc.read_memory({segment, i}));
    EXPECT_EQ(block, expected + std::string(3, '\0'));
}

TEST(EnvironmentBlock, EmptyIsOneZeroByte) {
    auto f = std::make_unique<PcFixture>();
    EXPECT_EQ(f->pc.read_memory({VirtualPc::environment_segment, 0}), 0);
    EXPECT_EQ(f->image.get(psp::environment_segment), VirtualPc::environment_segment);
}

TEST(Memory, ProgramSegmentMapsTheImageByLinearAddress) {
    auto f = std::make_unique<PcFixture>();
    f->image.set_byte(0x1234, 0xAB);
    f->image.set_byte(0xFFFF, 0xCD);
    const uint16_t seg = f->pc.program_segment();
    EXPECT_EQ(f->pc.read_memory({seg, 0x1234}), 0xAB);
    // A segment step is 16 bytes, so 0x123 * 16 + 4 = 0x1234.
    EXPECT_EQ(f->pc.read_memory({static_cast<uint16_t>(seg + 0x123), 0x0004}), 0xAB);  // same linear address
    EXPECT_EQ(f->pc.read_memory({seg, 0xFFFF}), 0xCD);
    // 0x1000 * 16 is 65,536, one byte after offset 0xFFFF.
    EXPECT_EQ(f->pc.read_memory({static_cast<uint16_t>(seg + 0x1000), 0}), 0);  // past the segment
    // Not the screen's first cell, which starts as a space: this read does not show video memory.
    EXPECT_EQ(f->pc.read_memory({0xB800, 0}), 0);
}

TEST(Memory, ZeroTerminatedStringsHaveALimit) {
    auto f = std::make_unique<PcFixture>();
    EXPECT_EQ(f->pc.read_zero_terminated(f->put(0x4000, "LPT1"), 10), "LPT1");
    // Ten characters put the zero at offset 10, so the limit is reached first and the result is
    // nullopt, not a shortened string.
    EXPECT_EQ(f->pc.read_zero_terminated(f->put(0x4000, "0123456789"), 10), std::nullopt);
}

}  // namespace
}  // namespace selfdoc
