// The random-key soak: thousands of keys from fixed seeds over each soak document, every invariant checked at every key.
#include <gtest/gtest.h>

#include "random_keys.h"
#include "soak/checked_run.h"
#include "soak_documents.h"
#include "support/scratch_dir.h"

namespace selfdoc::soak {
namespace {

constexpr uint32_t keys_per_document = 10000;
constexpr int keys_per_script = 1000;

// The random keys write files (T, a random name, Enter): they land in the test's scratch folder.
class Soak : public test::InScratchDirectory {};

TEST_F(Soak, TheLargestDocumentFillsAnImage) {
    for (const auto& document : soak_documents()) {
        if (document.name != "largest") continue;
        EXPECT_EQ(document.image->get(field::text_length) + 2u * document.image->get(field::line_count),
                  max_text_and_table);
    }
}

// Runs follow each other from seed 1 on until the document has had its keys; a run that quits early
// simply leaves more for the next seed.
TEST_F(Soak, RandomKeysKeepEveryInvariant) {
    for (const auto& document : soak_documents()) {
        uint32_t keys_read = 0;
        for (uint32_t seed = 1; keys_read < keys_per_document; ++seed) {
            const std::string script = RandomKeys(seed).script(keys_per_script);
            const invariants::CheckedRun run = invariants::run_checked(*document.image, script, 100000);
            SCOPED_TRACE(document.name + ", seed " + std::to_string(seed));
            ASSERT_NE(run.end, "") << "the script did not parse";
            ASSERT_EQ(run.fault, "");
            ASSERT_GT(run.key_reads, 0u);
            keys_read += run.key_reads;
        }
    }
}

}  // namespace
}  // namespace selfdoc::soak
