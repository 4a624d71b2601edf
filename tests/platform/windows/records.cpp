// records: has thrower.dll rethrow from inside a catch after the runtime's records of exceptions were taken and given
// back around it, and fails if the rethrow is lost. Such a loss ends the process, which also fails the check.
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/shared_library.h"
#include "platform/windows/system.h"
#include "tests/platform/windows/thrower.h"

int main() try {
    using namespace qv;
    using Kind = test::ThrowerRequest::Kind;

    // As in a host that has used up the first 64 TLS slots, the library's come from beyond them.
    std::vector<DWORD> slots;
    while (slots.empty() || slots.back() < TLS_MINIMUM_AVAILABLE) {
        slots.push_back(TlsAlloc());
        if (slots.back() == TLS_OUT_OF_INDEXES) {
            std::puts("no TLS slot past the first 64 is free");
            return 1;
        }
    }

    int failures = 0;
    // A 64-bit heap has more room than there is memory to fill it with.
    for (const auto& [kind, when] :
         {std::pair{Kind::RethrowAfterPoolFrees, "after the pool was used up"},
          std::pair{Kind::RethrowShortOfMemory, "short of memory"},
          std::pair{Kind::RethrowAfterPoolFreesShortOfMemory, "after the pool was used up, short of memory"}}) {
        if (kind != Kind::RethrowAfterPoolFrees && sizeof(void*) != 4) continue;
        test::ThrowerRequest request{.kind = kind, .fullSlot = slots.back()};
        {
            const platform::SharedLibrary library(platform::executablePath().replace_filename("thrower.dll"));
            if (kind == Kind::RethrowAfterPoolFreesShortOfMemory) {
                // The runtime takes its own slot as it first needs it, and so gets this one, which it can always set.
                TlsFree(slots.front());
                slots.erase(slots.begin());
            }
            InData in{};
            OutData out{};
            platform::callEntry(library.entryPoint("main"), Command::Render, &in, &out, nullptr, nullptr, &request);
        }
        if (request.failure) std::printf("%s: %s\n", when, request.failure);
        failures += request.failure != nullptr;
    }
    for (const DWORD slot : slots) TlsFree(slot);
    return failures == 0 ? 0 : 1;
} catch (const std::exception& error) {
    std::puts(error.what());
    return 1;
}
