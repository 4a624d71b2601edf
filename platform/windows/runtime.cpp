// Makes the compiler's runtime, which expects to have the process to itself for good, fit to live inside a plug-in.
//
// It takes a TLS slot for `thread_local` and for exceptions, a semaphore for each of its locks and a reserve of memory
// to throw from, and returns none; a host that loads plug-ins again and again would run out of slots. So the linker
// leads its calls through this file (--wrap), which notes what is taken, and makes `libraryEntry` the last code to run.
//
// It also makes each thread's record of its exceptions on the thread's first throw, and ends the process when it gets
// no memory for it: just when a band that is short of memory throws. So those records come from here instead.
#include <array>
#include <atomic>
#include <cstddef>
#include <string_view>

#include "platform/windows/system.h"

// The linker's name for an entry of the import table, with "wrap" or "real" before it.
#ifdef _WIN64
#define QV_IMPORT(side, function, argumentBytes) __asm__("__" #side "___imp_" #function)
#else
#define QV_IMPORT(side, function, argumentBytes) __asm__("___" #side "__imp__" #function "@" #argumentBytes)
#endif

extern "C" BOOL WINAPI DllMainCRTStartup(HINSTANCE, DWORD, void*);

namespace __gnu_cxx {
void __freeres() noexcept;
}

namespace qv::platform {

// The runtime's own, behind the wrapped ones.
extern "C" void* __real___cxa_get_globals() noexcept;  // NOLINT(bugprone-reserved-identifier)

extern decltype(&TlsAlloc) realTlsAlloc QV_IMPORT(real, TlsAlloc, 0);
extern decltype(&CreateSemaphoreW) realCreateSemaphore QV_IMPORT(real, CreateSemaphoreW, 16);
extern decltype(&CloseHandle) realCloseHandle QV_IMPORT(real, CloseHandle, 4);
extern decltype(&GetModuleHandleA) realGetModuleHandle QV_IMPORT(real, GetModuleHandleA, 4);

namespace {

// Both are in use before any constructor has run. The runtime has one slot and fewer than ten locks.
constinit DWORD tlsSlot = TLS_OUT_OF_INDEXES;
constinit std::array<std::atomic<HANDLE>, 16> semaphores{};

void replaceSemaphore(HANDLE old, HANDLE replacement) {
    for (std::atomic<HANDLE>& entry : semaphores) {
        if (HANDLE expected = old; entry.compare_exchange_strong(expected, replacement)) return;
    }
}

DWORD WINAPI allocateTlsSlot() { return tlsSlot = realTlsAlloc(); }

HANDLE WINAPI createSemaphore(SECURITY_ATTRIBUTES* security, LONG count, LONG limit, const WCHAR* name) {
    const HANDLE semaphore = realCreateSemaphore(security, count, limit, name);
    replaceSemaphore(nullptr, semaphore);
    return semaphore;
}

/// The runtime does close some of its semaphores, and their numbers may then go to the host.
BOOL WINAPI closeHandle(HANDLE handle) {
    replaceSemaphore(handle, nullptr);
    return realCloseHandle(handle);
}

/// The 32-bit runtime hands its unwinding tables to a shared copy of itself, should another plug-in have loaded one.
/// Our own copy would then find none, and the first exception would end the host.
HMODULE WINAPI getModuleHandle(const char* name) {
    return name && std::string_view(name).starts_with("libgcc_s") ? nullptr : realGetModuleHandle(name);
}

// ---- Each thread's record of its exceptions
//
// The runtime's record is two words: the chain of exceptions being handled and the number being thrown. A thread must
// keep the record it was first given until it ends: `throw;` inside a catch looks for the exception in it.
//
// A fixed pool of them is shared out to threads, each record marked with the thread that took it, and a TLS slot of
// this library's own remembers a thread's record. Windows keeps a thread's first 64 slots in the thread's own block;
// beyond them the slot may not be set when memory is short, and the pool's marks then find the record again. A thread
// gives its record back as it ends.

struct alignas(8) ExceptionRecord {
    std::array<void*, 4> words;  // with room to spare
};
/// Threads alive at once that have thrown or caught in this library. Beyond them, the runtime's own records serve.
constexpr std::size_t pooledRecords = 256;
constinit std::array<ExceptionRecord, pooledRecords> exceptionRecords{};
/// The thread that holds each record, or 0 (no thread has that number) while it is free.
constinit std::array<std::atomic<DWORD>, pooledRecords> recordHolders{};
constinit DWORD recordSlot = TLS_OUT_OF_INDEXES;
/// Set when a thread was given the runtime's record and its slot could not say so. From then on a thread that holds
/// no record of the pool is given the runtime's, as that one may be it, until the library is unloaded.
constinit std::atomic<bool> poolClosed = false;

ExceptionRecord* heldRecord(DWORD thread) {
    for (std::size_t i = 0; i < pooledRecords; ++i) {
        if (recordHolders[i].load(std::memory_order_acquire) == thread) return &exceptionRecords[i];
    }
    return nullptr;
}

ExceptionRecord* takeRecord(DWORD thread) {
    if (poolClosed.load(std::memory_order_acquire)) return nullptr;
    for (std::size_t i = 0; i < pooledRecords; ++i) {
        if (DWORD free = 0; recordHolders[i].compare_exchange_strong(free, thread, std::memory_order_acquire)) {
            exceptionRecords[i] = {};
            return &exceptionRecords[i];
        }
    }
    return nullptr;
}

/// The thread's first record: a pooled one while any is free, else the runtime's. The runtime keeps that one for the
/// thread only where its own slot can be set, which is beyond this library's say.
void* firstRecord(DWORD thread) {
    if (ExceptionRecord* record = takeRecord(thread)) {
        TlsSetValue(recordSlot, record);  // spares the search next time, if it can
        return record;
    }
    void* record = __real___cxa_get_globals();
    if (!TlsSetValue(recordSlot, record)) poolClosed.store(true, std::memory_order_release);
    return record;
}

void giveBackExceptionRecord() {
    if (TlsGetValue(recordSlot)) TlsSetValue(recordSlot, nullptr);
    if (const ExceptionRecord* record = heldRecord(GetCurrentThreadId()))
        recordHolders[std::size_t(record - exceptionRecords.data())].store(0, std::memory_order_release);
}

void* exceptionRecord() noexcept {
    const DWORD lastError = GetLastError();  // a throw must not change it, and looking into a slot clears it
    void* record = TlsGetValue(recordSlot);
    if (!record) {
        const DWORD thread = GetCurrentThreadId();
        record = heldRecord(thread);
        if (!record) record = firstRecord(thread);
    }
    SetLastError(lastError);
    return record;
}

void releaseRuntime() {
    __gnu_cxx::__freeres();
    if (recordSlot != TLS_OUT_OF_INDEXES) TlsFree(recordSlot);
    if (tlsSlot != TLS_OUT_OF_INDEXES) TlsFree(tlsSlot);
    for (const HANDLE semaphore : semaphores) {
        if (semaphore) realCloseHandle(semaphore);
    }
}

}  // namespace

auto* wrappedTlsAlloc QV_IMPORT(wrap, TlsAlloc, 0) = allocateTlsSlot;
auto* wrappedCreateSemaphore QV_IMPORT(wrap, CreateSemaphoreW, 16) = createSemaphore;
auto* wrappedCloseHandle QV_IMPORT(wrap, CloseHandle, 4) = closeHandle;
auto* wrappedGetModuleHandle QV_IMPORT(wrap, GetModuleHandleA, 4) = getModuleHandle;

}  // namespace qv::platform

// NOLINTBEGIN(bugprone-reserved-identifier): the names the linker gives the wrapped functions
extern "C" void* __wrap___cxa_get_globals() noexcept { return qv::platform::exceptionRecord(); }
extern "C" void* __wrap___cxa_get_globals_fast() noexcept { return qv::platform::exceptionRecord(); }
// NOLINTEND(bugprone-reserved-identifier)

namespace qv::platform {

BOOL WINAPI libraryEntry(HINSTANCE, DWORD, void*) __asm__("libraryEntry");

BOOL WINAPI libraryEntry(HINSTANCE instance, DWORD reason, void* reserved) {
    if (reason == DLL_PROCESS_ATTACH) recordSlot = realTlsAlloc();
    const BOOL result = DllMainCRTStartup(instance, reason, reserved);
    if (reason == DLL_THREAD_DETACH) giveBackExceptionRecord();
    if (reason == DLL_PROCESS_DETACH) releaseRuntime();
    return result;
}

}  // namespace qv::platform
