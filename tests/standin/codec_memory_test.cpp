#include "standin/codec_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

namespace qv::test {
namespace {

using standin::CodecMemory;

// The writer gives up with blocks in hand. A block that is lost or freed twice shows in the checked builds.
TEST(CodecMemory, ARefusedGrowthKeepsTheBlockAndTheEndFreesWhatIsLeft) {
    const CodecMemory memory;
    auto* text = static_cast<char*>(CodecMemory::allocateOrThrow(4));
    std::memcpy(text, "abc", 4);
    // A size that no block can have comes from a sum that overflowed, and is refused as a lack of memory.
    EXPECT_THROW(CodecMemory::reallocateOrThrow(text, std::size_t(-1)), std::bad_alloc);
    EXPECT_STREQ(text, "abc");

    std::vector<void*> others;
    for (int i = 0; i < 6; ++i) others.push_back(CodecMemory::allocateOrThrow(16));
    for (std::size_t size = 8; size <= std::size_t{1} << 20; size *= 4)
        text = static_cast<char*>(CodecMemory::reallocateOrThrow(text, size));
    EXPECT_STREQ(text, "abc");
    for (const int freed : {5, 0, 3}) CodecMemory::free(others[freed]);
}

}  // namespace
}  // namespace qv::test
