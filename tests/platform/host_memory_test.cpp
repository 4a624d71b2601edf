/*
 * Checks that host blocks keep their contents and alignment while the host moves them, and that
 * impossible sizes fail cleanly.
 */
#include "platform/host_memory.h"

#include <cstring>

#include "tests/support/maps.h"

namespace qv::test {
namespace {

using standin::HostMemory;

TEST(HostAlloc, BlocksStayAlignedAndWholeWhenTheHostMovesThem) {
    const auto moving = withHostMemory({.moveUnlocked = true});
    const std::size_t before = HostMemory::get().handleCount();
    const std::string text = "survives every move";
    void* block = hostAlloc(text.size() + 1);
    std::memcpy(block, text.c_str(), text.size() + 1);

    std::vector<std::vector<char>> obstacles;
    for (int move = 0; move < 8; ++move) {
        // Takes the pointer's address, since the block may lie elsewhere once it is locked again.
        unlockBlock(&block);
        obstacles.emplace_back(text.size() + 96);  // so that the block does not keep its alignment by luck
        HostMemory::get().betweenCommands();
        relockBlock(&block);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
        EXPECT_EQ(static_cast<const char*>(block), text);
    }
    hostFree(block);
    // Even a block of no bytes must leave no handle behind.
    hostFree(hostAlloc(0));
    EXPECT_EQ(HostMemory::get().handleCount(), before);
}

TEST(HostAlloc, SizesThatWouldOverflowAreRefused) {
    EXPECT_EQ(hostAlloc(SIZE_MAX - 3), nullptr);
    EXPECT_TRUE(Map4f(1 << 30, 1 << 30).allocFailed());
    // The product of the sides is a harmless-looking 16, so each side's sign matters. An empty
    // map, below, is no failure.
    EXPECT_TRUE(Map8(-4, -4).allocFailed());
    EXPECT_FALSE(Map8(0, 10).allocFailed());
}

}  // namespace
}  // namespace qv::test
