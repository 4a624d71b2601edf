#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include "standin/param_text.h"
#include "tests/support/bmp_files.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

using namespace standin;
namespace fs = std::filesystem;

/// The system calls that a test has the system refuse.
enum class Refused { Writes, Renames, Flushes };

/// A program for the kernel's filter of system calls that refuses, with `error`, each write of a page or more to a file
/// other than standard input, output and error, or each renaming, or each flush of a file to the disk. A sanitizer's
/// own writes, to see whether memory may be read, are smaller.
std::vector<sock_filter> refusal(Refused calls, int error) {
    const auto load = [](std::uint32_t offset) { return sock_filter BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset); };
    const auto jumpIf = [](std::uint16_t test, std::uint32_t value, std::uint8_t ifSo, std::uint8_t ifNot) {
        return sock_filter BPF_JUMP(BPF_JMP | test | BPF_K, value, ifSo, ifNot);
    };
    // The low half of an argument.
    const auto argument = [&](int index) { return load(offsetof(seccomp_data, args) + 8 * index); };
    const sock_filter allow BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    const sock_filter refuse BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (std::uint32_t(error) & SECCOMP_RET_DATA));
    // Each jump counts the instructions that it passes over.
    std::vector<sock_filter> program{load(offsetof(seccomp_data, arch)), jumpIf(BPF_JEQ, AUDIT_ARCH_X86_64, 0, 0),
                                     load(offsetof(seccomp_data, nr))};
    switch (calls) {
        case Refused::Writes:
            program.insert(program.end(), {jumpIf(BPF_JEQ, SYS_write, 0, 5), argument(0), jumpIf(BPF_JGE, 3, 0, 3),
                                           argument(2), jumpIf(BPF_JGE, 4096, 0, 1), refuse, allow});
            break;
        case Refused::Renames:
            program.insert(program.end(), {jumpIf(BPF_JEQ, SYS_rename, 2, 0), jumpIf(BPF_JEQ, SYS_renameat, 1, 0),
                                           jumpIf(BPF_JEQ, SYS_renameat2, 0, 1), refuse, allow});
            break;
        case Refused::Flushes:
            program.insert(program.end(),
                           {jumpIf(BPF_JEQ, SYS_fdatasync, 1, 0), jumpIf(BPF_JEQ, SYS_fsync, 0, 1), refuse, allow});
            break;
    }
    program[1].jf = std::uint8_t(program.size() - 3);  // another system's calls go through
    return program;
}

/// The text at `address` in the memory of a traced program that is held at a stop.
std::string textOf(pid_t pid, std::uint64_t address) {
    std::string text;
    for (;; address += sizeof(long)) {
        errno = 0;
        const long word = ptrace(PTRACE_PEEKDATA, pid, reinterpret_cast<void*>(address), nullptr);
        if (errno != 0) return text;
        for (std::size_t byte = 0; byte < sizeof word; ++byte) {
            const char c = char(std::uint64_t(word) >> 8 * byte);
            if (c == '\0') return text;
            text += c;
        }
    }
}

bool isStaging(const std::string& name) { return name.ends_with(".part"); }

/// How a test starts qhost.
struct Conditions {
    int processors = 0;                    ///< with more than 0, it runs on that many
    const sock_fprog* refusing = nullptr;  ///< the system calls that the system refuses it
    bool printsIntoClosedPipe = false;     ///< its standard output a pipe that nobody reads
    bool traced = false;                   ///< stopped at its start, for the test to trace it
    int processorSeconds = 0;  ///< with more than 0, its soft limit of processor time, and a minute more hard
};

/// Runs the real command in a folder of its own, which holds a clip of three frames.
class Qhost : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(savePicture(frame(i), folder / ("in_0" + std::to_string(i) + ".png"), PictureFormat::Png),
                      std::error_code());
    }
    void TearDown() override { fs::remove_all(folder); }

    static Picture frame(int number) { return noisePicture({9, 7}, number); }

    static fs::path program() { return pluginFolder().parent_path() / "bin" / "qhost"; }

    /// The exit code, or -1 for a signal; what was printed is in `output`. `before` is a command that runs it.
    /// The arguments may send standard output elsewhere; standard error still comes here.
    int qhost(const std::string& arguments, const std::string& before = "") {
        FILE* pipe = popen(
            ("cd '" + folder.string() + "' && " + before + " '" + program().string() + "' 2>&1 " + arguments).c_str(),
            "r");
        output.clear();
        for (int c = 0; (c = std::fgetc(pipe)) != EOF;) output += char(c);
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    /// Starts it without a shell, so that a signal reaches qhost itself. What it prints goes to a file in the folder.
    pid_t start(std::vector<std::string> arguments, const Conditions& conditions = {}) {
        arguments.insert(arguments.begin(), program().string());
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables;
        bool leaksTold = false;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            variables.emplace_back(*variable);
            // A leak checker cannot work in a program that is traced, and would fail it at its end.
            if (conditions.traced && variables.back().starts_with("ASAN_OPTIONS=")) {
                variables.back() += ":detect_leaks=0";
                leaksTold = true;
            }
        }
        if (conditions.traced && !leaksTold) variables.emplace_back("ASAN_OPTIONS=detect_leaks=0");
        std::vector<char*> environment;
        for (std::string& variable : variables) environment.push_back(variable.data());
        environment.push_back(nullptr);
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        sched_getaffinity(0, sizeof allowed, &allowed);
        for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed) && conditions.processors > 0 && kept++ >= conditions.processors)
                CPU_CLR(cpu, &allowed);
        }
        std::array<int, 2> pipeEnds{-1, -1};
        if (conditions.printsIntoClosedPipe && pipe(pipeEnds.data()) == 0) close(pipeEnds[0]);
        const std::string log = (folder / "log.txt").string();
        const pid_t pid = fork();
        if (pid == 0) {  // only calls that are safe between fork and exec
            const int to = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int printed = conditions.printsIntoClosedPipe ? pipeEnds[1] : to;
            if (chdir(folder.c_str()) != 0 || to < 0 || printed < 0 || dup2(printed, STDOUT_FILENO) < 0 ||
                dup2(to, STDERR_FILENO) < 0 || sched_setaffinity(0, sizeof allowed, &allowed) != 0)
                _exit(126);
            // As a shell starts it, whatever the test's own runner does with the signal.
            std::signal(SIGPIPE, SIG_DFL);
            if (conditions.refusing && (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
                                        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, conditions.refusing) != 0))
                _exit(125);
            if (conditions.traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(124);
            const rlimit processorTime{.rlim_cur = rlim_t(conditions.processorSeconds),
                                       .rlim_max = rlim_t(conditions.processorSeconds + 60)};
            if (conditions.processorSeconds > 0 && setrlimit(RLIMIT_CPU, &processorTime) != 0) _exit(123);
            execve(argv[0], argv.data(), environment.data());
            _exit(127);
        }
        if (pipeEnds[1] >= 0) close(pipeEnds[1]);
        return pid;
    }

    /// Sends `signal` once `ready` holds, unless the program ends first. Returns the exit status as a shell gives it,
    /// 128 + the signal for a program that a signal ended; what was printed is in `output`, and how long it took to
    /// end after the signal in `stopping`.
    int interrupt(pid_t pid, int signal, const std::function<bool()>& ready) {
        using Clock = std::chrono::steady_clock;
        int status = 0;
        stopping.reset();
        for (const auto giveUp = Clock::now() + std::chrono::minutes(1); waitpid(pid, &status, WNOHANG) == 0;) {
            if (const bool isReady = ready(); isReady || Clock::now() > giveUp) {
                const auto signalled = Clock::now();
                kill(pid, isReady ? signal : SIGKILL);
                waitpid(pid, &status, 0);
                stopping = Clock::now() - signalled;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return ended(status);
    }

    /// Follows, from its start, the program that `start` started traced: `look` sees each system call of its main
    /// thread as it begins and as it ends, until it returns true, and there the program is held for the test. Returns
    /// false where the program ended first, with its exit status, as `interrupt` gives it, in `endedWith`.
    bool trace(pid_t pid, const std::function<bool(const __ptrace_syscall_info&)>& look) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
            ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
            for (long passOn = 0; ptrace(PTRACE_SYSCALL, pid, nullptr, passOn) == 0 &&
                                  waitpid(pid, &status, 0) == pid && WIFSTOPPED(status);) {
                passOn = WSTOPSIG(status) == (SIGTRAP | 0x80) ? 0 : WSTOPSIG(status);  // a signal of its own goes on
                __ptrace_syscall_info call{};
                if (passOn == 0 && ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof call, &call) > 0 && look(call))
                    return true;
            }
        }
        endedWith = ended(status);
        return false;
    }

    /// Reads what the program printed, and returns its exit status as a shell gives it.
    int ended(int status) {
        std::ifstream log(folder / "log.txt");
        output.assign(std::istreambuf_iterator<char>(log), {});
        fs::remove(folder / "log.txt");
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }

    /// Waits for the program that `start` started to end, and returns as `interrupt` does.
    int finish(pid_t pid) {
        return interrupt(pid, SIGKILL, [] { return false; });
    }

    /// The names of the folder's files, but for the clip of `SetUp`.
    std::set<std::string> written() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (!entry.path().filename().string().starts_with("in_0")) names.insert(entry.path().filename().string());
        }
        return names;
    }

    bool printed(const std::string& text) const { return output.find(text) != std::string::npos; }
    bool printedOneLine() const { return !output.empty() && output.find('\n') == output.size() - 1; }

    const fs::path folder = fs::temp_directory_path() / ("qhost-test-" + std::to_string(getpid()));
    std::string output;
    std::optional<std::chrono::duration<double>> stopping;
    int endedWith = -1;
};

TEST_F(Qhost, ListsPluginsAndParameters) {
    EXPECT_EQ(qhost("list"), 0);
    EXPECT_TRUE(printed("Q_Soften\tQuorvalen - Blurs\t0x4008051\n")) << output;
    EXPECT_EQ(qhost("params Q_Soften"), 0);
    for (const char* line :
         {"\n3\tpopup\tMode\t1\t\t\t\t\t2\t0\tBlur|Sharpen|\n", "\n4\tfixed\tRadius\t30\t0\t100\t0\t5000\t0\t0\t\n",
          "\n17\tcolour\tEdge Colour\t#000000FF\t\t\t\t\t64\t0\t\n", "\n25\tcustom\tViewer\t\t\t\t\t\t0\t2\t\n"})
        EXPECT_TRUE(printed(line)) << line;
}

TEST_F(Qhost, RendersAClipWithKeyframesAndLeavesBytesUnchanged) {
    ASSERT_EQ(qhost("render Q_Soften -i in_%02d.png -o out_%d.bmp --frames 1-4 --set 7=Yes --key 1:Radius=0 --key "
                    "3:Controls/Radius=6 --time 2"),
              0)
        << output;
    EXPECT_TRUE(output.starts_with("median_ms=")) << output;
    EXPECT_TRUE(samePicture(loadPicture(folder / "out_1.bmp"), frame(1)));
    EXPECT_TRUE(samePicture(loadPicture(folder / "out_2.bmp"), Rig("Q_Soften", frame(2), {"7=1", "4=3"}).render()));
    EXPECT_TRUE(samePicture(loadPicture(folder / "out_4.bmp"), Rig("Q_Soften", frame(2), {"7=1", "4=6"}).render()));
}

TEST_F(Qhost, BadInputGetsOneLineThatHelpsAndWritesNothing) {
    std::ofstream(folder / "in_03.png") << "not a picture";
    fs::create_directory(folder / "taken1.png");
    const std::pair<std::string, std::string> cases[] = {
        {"Q_Nothing -o out.png", "Q_Soften"},
        {"Q_Soften -o out.png --set Radios=1", "Radius"},
        {"Q_Soften -o out.png --set Radius=5001", "0 to 5000"},
        {"Q_Soften -o out.png --set Radius=nan", "0 to 5000"},
        {"Q_Soften -o out.png --set Mode=3", "Sharpen"},
        {"Q_Soften -o out.png --set 17=#12345", "#RRGGBB"},
        {"Q_Soften -o out.png --key Radius=1", "FRAME:KEY=VALUE"},
        {"Q_Soften -o out.png --key -1:Radius=1", "0 to 1000000"},
        {"Q_Soften -o out.png --extent 9,0,20,7", "0,0,9,7"},
        {"Q_Soften -o out.png --extent -4,2,0,5", "0,0,9,7"},
        {"Q_Soften -o out.png --pixel-aspect 1/0", "N/D"},
        {"Q_Soften -o out.png --frames 0-1", "pattern"},
        {"Q_Soften -o out%s%n.png --frames 0-1", "%03d"},
        {"Q_Soften -o taken%d.png --frames 0-1", "'taken1.png': it is a folder"},
        {"Q_Soften -o taken1.png", "'taken1.png': it is a folder"},
        {"Q_Soften -o out.png --frame ''", "empty"},
        {"Q_Soften -o out.gif", ".png or .bmp"},
        {"Q_Soften -o nowhere/out.png", "folder"},
        {"Q_Soften", "--output"}};
    for (const auto& [arguments, hint] : cases) {
        EXPECT_EQ(qhost("render -i in_%02d.png " + arguments), 2) << arguments;
        EXPECT_TRUE(printed(hint) && printedOneLine()) << output;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 5) << arguments;
    }
    EXPECT_EQ(qhost("rendre Q_Soften -o out.png"), 2);
    EXPECT_TRUE(printed("no command 'rendre'") && printed("render") && printedOneLine()) << output;
}

// Each frame is put in place as soon as it is written, so one that cannot be made leaves those before it, and says so.
TEST_F(Qhost, AFrameThatFailsLeavesTheFramesBeforeIt) {
    std::ofstream(folder / "in_03.png") << "not a picture";
    const std::pair<std::string, std::string> cases[] = {
        {"1-4", "the 2 frames that were finished are kept, 'out1.png' to 'out2.png'"},
        {"2-4", "'out2.png' was finished and is kept"}};
    for (const auto& [frames, kept] : cases) {
        EXPECT_EQ(qhost("render Q_Soften -i in_%02d.png -o out%d.png --set Radius=3 --frames " + frames), 2);
        EXPECT_EQ(output,
                  "qhost: cannot read 'in_03.png': it is damaged, or not a PNG, BMP or JPEG picture; " + kept + "\n");
        EXPECT_TRUE(samePicture(loadPicture(folder / "out2.png"), Rig("Q_Soften", frame(2), {"4=3"}).render()));
        std::set<std::string> files = written();
        for (const std::string& name : files) fs::remove(folder / name);
        files.erase("out1.png");
        EXPECT_EQ(files, std::set<std::string>{"out2.png"}) << frames;
    }
}

// A name that its folder takes, with no room for a staging file's tag beside it, is staged under a shorter one.
TEST_F(Qhost, WritesAFileOfTheLongestNameItsFolderTakes) {
    const auto named = [](std::size_t length, const std::string& ending) {
        return std::string(length - ending.size(), 'n') + ending;
    };
    const Picture expected = Rig("Q_Soften", frame(0)).render();
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{named(244, ".png")}, named(244, ".png")},
        {{named(255, ".png")}, named(255, ".png")},
        {{named(255, "0.bmp"), named(255, "1.bmp")}, named(256, "%d.bmp") + " --frames 0-1"}};
    for (const auto& [files, arguments] : cases) {
        ASSERT_EQ(qhost("render Q_Soften -i in_00.png -o " + arguments), 0) << output;
        EXPECT_EQ(written(), std::set<std::string>(files.begin(), files.end()));
        for (const std::string& file : files) {
            EXPECT_TRUE(samePicture(loadPicture(folder / file), expected));
            fs::remove(folder / file);
        }
    }
    EXPECT_EQ(qhost("render Q_Soften -i in_00.png -o " + named(256, ".png")), 2);
    EXPECT_EQ(output, "qhost: cannot write '" + named(256, ".png") + "': File name too long\n");
    EXPECT_EQ(written(), std::set<std::string>{});
}

// What these print is all or part of their result, so a lost line is a failure, and a render then writes no file:
// into a full disk, or into a pipe whose reader has gone.
TEST_F(Qhost, AFailedWriteToStandardOutputIsAFailure) {
    ASSERT_EQ(savePicture(noisePicture({101, 101}), folder / "square.png", PictureFormat::Png), std::error_code());
    const std::vector<std::string> commands[] = {
        {"list"},
        {"params", "Q_Soften"},
        {"render", "Q_Soften", "-o", "out.png", "--time", "1"},
        {"panel", "Q_Soften", "-i", "square.png", "-o", "out.png", "--set", "Radius=20", "--drag", "197,178,207,178"},
        {"render", "--help"}};
    for (const bool intoPipe : {false, true}) {
        for (const std::vector<std::string>& command : commands) {
            std::string typed;
            for (const std::string& word : command) typed += word + ' ';
            const int exitCode =
                intoPipe ? finish(start(command, {.printsIntoClosedPipe = true})) : qhost(typed + ">/dev/full");
            EXPECT_EQ(exitCode, 1) << typed;
            EXPECT_EQ(output, std::string("qhost: cannot write to standard output: ") +
                                  (intoPipe ? "Broken pipe\n" : "No space left on device\n"));
            EXPECT_EQ(written(), std::set<std::string>{"square.png"}) << typed;
        }
    }
}

/// A PNG of transparent black pixels, made by hand so that a huge one costs little: after a first zero, its deflate
/// stream copies the byte before in runs of 258, in the fixed codes.
std::string blankPng(std::uint32_t width, std::uint32_t height) {
    std::string deflated = "\x78\x01";
    std::uint32_t bits = 0;
    int held = 0;
    const auto code = [&](std::uint32_t value, int length) {  // codes go in from their high bit
        for (int bit = length - 1; bit >= 0; --bit, ++held) bits |= (value >> bit & 1) << held;
        for (; held >= 8; held -= 8, bits >>= 8) deflated += char(bits);
    };
    const std::uint64_t bytes = std::uint64_t(height) * (1 + 4 * std::uint64_t(width));
    code(0b110, 3);  // the last block, in the fixed codes: 1, then 01 from its low bit
    code(0x30, 8);   // a literal 0
    std::uint64_t left = bytes - 1;
    for (; left >= 258; left -= 258) code(0xC5 << 5, 13);  // length 258, distance 1
    for (; left > 0; --left) code(0x30, 8);
    code(0, 7 + 7);                                                      // the end of the block, and up to a whole byte
    const std::uint32_t adler = std::uint32_t(bytes % 65521) << 16 | 1;  // of zeros only
    for (int shift = 24; shift >= 0; shift -= 8) deflated += char(adler >> shift);

    const auto bigEndian = [](std::uint32_t word) {
        std::string text;
        for (int shift = 24; shift >= 0; shift -= 8) text += char(word >> shift);
        return text;
    };
    return pngSignature + pngChunk("IHDR", bigEndian(width) + bigEndian(height) + std::string("\x08\x06\0\0\0", 5)) +
           pngChunk("IDAT", deflated) + pngChunk("IEND", "");
}

TEST_F(Qhost, SaysWhatIsWrongWithAPictureThatCannotBeRead) {
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    };
    write("blank.png", blankPng(3, 2));
    ASSERT_EQ(loadPicture(folder / "blank.png"), Picture({3, 2}));
    write("empty.png", "");
    write("text.png", "not a picture");
    std::string cut = blankPng(30, 20);
    write("cut.png", cut.erase(cut.size() - 30));
    write("huge.png", blankPng(23200, 23200));
    fs::create_directory(folder / "folder.png");

    const std::pair<std::string, std::string> cases[] = {
        {"empty.png", "'empty.png': it is empty"},
        {"text.png", "'text.png': it is damaged, or not a PNG, BMP or JPEG picture"},
        {"cut.png", "'cut.png': it is damaged"},
        {"folder.png", "'folder.png': it is a folder"},
        {"huge.png", "'huge.png': at 23200 x 23200 it is larger than the reader takes"},
        {"none.png", "'none.png': give a PNG, BMP or JPEG picture that exists"}};
    for (const auto& [input, message] : cases) {
        EXPECT_EQ(qhost("render Q_Soften -i " + input + " -o out.png"), 2) << input;
        EXPECT_TRUE(printed("qhost: cannot read " + message) && printedOneLine()) << output;
        EXPECT_FALSE(fs::exists(folder / "out.png"));
    }
}

// The reader once crashed on both: it gave no reason for its refusal of the first, and the second's length overflows.
// Each file is damaged in a way that one check alone finds, and each must be refused for that reason, whichever
// effect or command reads it.
TEST_F(Qhost, SaysThatADamagedPictureIsDamagedAsInputLayerOrPanelSource) {
    const std::string header = pngChunk("IHDR", std::string("\0\0\0\x04\0\0\0\x04\x08\0\0\0\0", 13));
    std::string unfiltered;
    for (int y = 0; y < 4; ++y) unfiltered += std::string("\0\x40\x50\x60\x70", 5);
    const std::string rows = zlibStored(unfiltered), end = pngChunk("IEND", "");
    std::string text = pngChunk("tEXt", std::string("Title\0grey", 10));
    text[12] ^= 1;
    std::string adler = rows;
    adler.back() ^= 1;
    const std::pair<std::string, std::string> cases[] = {
        {pngSignature + header + text + pngChunk("IDAT", rows) + end, "the checksum of a chunk fails"},
        {pngSignature + header + pngChunk("IDAT", adler.substr(0, adler.size() - 4)) +
             pngChunk("IDAT", adler.substr(adler.size() - 4)) + end,
         "the checksum of its image data fails"},
        {pngSignature + pngChunk("IHDR", std::string("\0\0\x40\0\0\0\x40\0\x08\0\0\0\0", 13)) + pngChunk("IDAT", rows) +
             end,
         "it claims more pixels than its bytes could hold"},
        {jpegOfUndefinedHuffmanTables(encoded(noisePicture({40, 30}), Format::Jpeg)),
         "it uses a table that it never defines"},
        // Of 4 bits, with a palette of 3 colours; then with the whole palette, its pixels starting inside it.
        {BmpLayout{.depth = 4, .colours = 3}.file(std::vector<std::uint32_t>(91, 9)),
         "a pixel names a colour beyond its palette"},
        {BmpLayout{.depth = 4}.file(std::string(28, '\0')).replace(10, 1, 1, char(14 + 40 + 8)),
         "its pixels start before its palette ends"},
        {pngSignature + header + pngChunk("IDAT", zlibBreakingAfter(unfiltered, std::string(5, '\0'))) + end,
         "its image data cannot be unpacked"},
        {palettePng(4, 0b00'01'10'11, 3), "a pixel names a colour that its palette lacks"},
        {palettePng(4, 0, 3, "\x10\x20\x30\x40"), "its transparency names more colours than its palette holds"}};
    for (const auto& [bytes, cause] : cases) {
        std::ofstream(folder / "damaged.png", std::ios::binary) << bytes;
        for (const std::string arguments : {"render Q_Soften -i damaged.png", "panel Q_Soften -i damaged.png",
                                            "render Q_Smear -i in_00.png --set Matte=damaged.png"}) {
            EXPECT_EQ(qhost(arguments + " -o out.png"), 2) << arguments;
            EXPECT_EQ(output, "qhost: cannot read 'damaged.png': it is damaged: " + cause + "\n") << arguments;
            EXPECT_FALSE(fs::exists(folder / "out.png"));
        }
    }
}

TEST_F(Qhost, ReadsBmpsTopDownAndRunLengthAndSaysWhichKindsItDoesNotRead) {
    const Picture picture = frame(0);
    std::vector<std::uint32_t> samples;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const HostColour c = picture.at(x, y);
            samples.push_back(std::uint32_t(c.alpha) << 24 | c.red << 16 | c.green << 8 | c.blue);
        }
    }
    const BmpLayout topDown{.infoSize = 124,
                            .depth = 32,
                            .compression = 3,
                            .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                            .topDown = true,
                            .width = 9,
                            .height = 7};
    std::ofstream(folder / "top_down.bmp", std::ios::binary) << topDown.file(samples);
    // A run of seven of the second colour on the bottom row, the end of the line, and the end of the bitmap.
    using namespace std::string_literals;
    const BmpLayout runs{.depth = 8, .compression = 1, .colours = 2, .width = 9, .height = 7};
    std::ofstream(folder / "runs.bmp", std::ios::binary) << runs.file("\x07\x01\0\0\0\x01"s);
    std::ofstream(folder / "jpeg.bmp", std::ios::binary)
        << BmpLayout{.depth = 24, .compression = 4}.file(encoded(picture, Format::Jpeg));

    ASSERT_EQ(qhost("render Q_Soften --set 7=Yes --set Radius=0 -i top_down.bmp -o top_down.png"), 0) << output;
    EXPECT_TRUE(samePicture(loadPicture(folder / "top_down.png"), picture));
    ASSERT_EQ(qhost("render Q_Soften --set 7=Yes --set Radius=0 -i runs.bmp -o runs.png"), 0) << output;
    EXPECT_TRUE(samePicture(loadPicture(folder / "runs.png"),
                            pictureOf({9, 7}, [](int x, int y) { return BmpLayout::entry(y == 6 && x < 7 ? 1 : 0); })));
    EXPECT_EQ(qhost("render Q_Soften -i jpeg.bmp -o out.png"), 2);
    EXPECT_EQ(output, "qhost: cannot read 'jpeg.bmp': it is a compressed BMP of a kind that is not read\n");
}

// Every reader takes a JPEG coded with the standard's Huffman tables that it leaves out, as motion JPEG frames are,
// and one whose JFIF header names a later revision: the same pixels as the file with its tables and revision 1.
TEST_F(Qhost, ReadsAJpegThatLeavesOutTheStandardsTablesOrNamesALaterRevision) {
    const std::string jpeg = encoded(noisePicture({40, 30}), Format::Jpeg);
    std::string later = jpeg;
    later.replace(jpegSegment(jpeg, '\xE0') + 9, 2, "\x03\x01");
    std::ofstream(folder / "sound.jpg", std::ios::binary) << jpeg;
    ASSERT_EQ(qhost("render Q_Soften -i sound.jpg -o sound.bmp"), 0) << output;
    for (const auto& [name, bytes] :
         {std::pair{"without-tables.jpg", jpegWithout(jpeg, '\xC4')}, {"jfif-3.jpg", later}}) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        fs::remove(folder / "out.bmp");
        EXPECT_EQ(qhost("render Q_Soften -i " + std::string(name) + " -o out.bmp"), 0) << name << ": " << output;
        if (fs::exists(folder / "out.bmp")) {
            EXPECT_TRUE(samePicture(loadPicture(folder / "out.bmp"), loadPicture(folder / "sound.bmp"))) << name;
        }
    }
}

/// The shell's words that run a command on the first four processors that this one may run on. Each band thread
/// takes address space of its own, above all for the heap's arena that it may start, so a cap at which the Viewer
/// draws on four processors may not leave it the room on fifteen.
std::string onFourProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return "";
    std::string processors;
    for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < 4; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) processors += (kept++ ? "," : "") + std::to_string(cpu);
    }
    return "taskset -c " + processors + " ";
}

// A PNG of 69 bytes that claimed a row of 2^31 - 1 pixels took 8.4 GB before it was refused, and one of 16 bits,
// interlaced, was ended by the kernel at 18 GB: libpng made its buffers for a row before the size was checked. Each
// is refused under a cap at which the same command reads a sound picture of 9 x 7.
TEST_F(Qhost, RefusesAPictureThatClaimsTooMuchWithinTheMemoryOfASmallOne) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than any cap leaves";
#endif
    std::ofstream(folder / "wide.png", std::ios::binary) << widestRowPng(8, false, zlibStored(std::string(1, '\0')));
    std::ofstream(folder / "deep.png", std::ios::binary)
        << widestRowPng(16, true, zlibStored(std::string(21000, '\0')));
    const std::string claims = "it claims more pixels than its bytes could hold";
    for (const std::string command : {"render Q_Soften", "panel Q_Soften"}) {
        // The least cap, to a MB, at which the small picture is read and the command done; a panel's Viewer takes
        // hundreds of MB of its own, measured on four processors.
        const auto limit = [](int capMb) {
            return "ulimit -v " + std::to_string(capMb << 10) + " && " + onFourProcessors();
        };
        int doneMb = 4096, shortMb = 4;
        ASSERT_EQ(qhost(command + " -i in_00.png -o out.png", limit(doneMb)), 0) << command << ": " << output;
        while (doneMb - shortMb > 1) {
            const int capMb = (doneMb + shortMb) / 2;
            (qhost(command + " -i in_00.png -o out.png", limit(capMb)) == 0 ? doneMb : shortMb) = capMb;
        }
        const std::string cap = limit(doneMb);
        for (const std::string file : {"wide.png", "deep.png"}) {
            EXPECT_EQ(qhost(command + " -i " + file + " -o claimed.png", cap), 2) << command << " " << cap;
            EXPECT_EQ(output, "qhost: cannot read '" + file + "': it is damaged: " + claims + "\n");
        }
        EXPECT_FALSE(fs::exists(folder / "claimed.png"));
    }
}

// A file that claims 16384 x 16384 in bytes enough to be believed, and ends soon after: its picture of 1 GB was
// filled whole before the first row was read, 33 KB of PNG or JPEG costing 1 GB to refuse. Now it costs the rows that
// it held, about what a small picture costs.
TEST_F(Qhost, APictureCutShortCostsOnlyTheRowsThatItHeld) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer marks the shadow of each block that it gives, an eighth of the block or more";
#endif
    const auto bigEndian = [](int word, int bytes) {
        std::string text;
        for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) text += char(word >> shift);
        return text;
    };
    constexpr int side = 16384;
    // 40 KB of rows of the first filter, no colour, and then the file ends.
    std::ofstream(folder / "cut.png", std::ios::binary)
        << pngSignature + pngChunk("IHDR", bigEndian(side, 4) + bigEndian(side, 4) + std::string("\x08\x06\0\0\0", 5)) +
               pngChunk("IDAT", zlibStored(std::string(40000, '\0')));
    // A sound JPEG's header, made to claim the size, and its scan followed by 40 KB of codes before the end marker.
    std::string jpeg = encoded(noisePicture({40, 30}), Format::Jpeg);
    const std::size_t frame = jpegSegment(jpeg, '\xC0');
    jpeg.replace(frame + 5, 4, bigEndian(side, 2) + bigEndian(side, 2));
    jpeg.insert(jpeg.size() - 2, std::string(40000, '\0'));
    std::ofstream(folder / "cut.jpg", std::ios::binary) << jpeg;

    // The most that it held at once, in KB.
    const auto peakKb = [&](const std::string& picture) {
        const pid_t pid = start({"render", "Q_Soften", "-i", picture, "-o", "out.png"});
        int status = 0;
        rusage usage{};
        const bool waited = wait4(pid, &status, 0, &usage) == pid;
        return std::pair{waited ? ended(status) : -1, long(usage.ru_maxrss)};
    };
    const auto [readSmall, smallKb] = peakKb("in_00.png");
    ASSERT_EQ(readSmall, 0) << output;
    for (const std::string picture : {"cut.png", "cut.jpg"}) {
        const auto [exitCode, kb] = peakKb(picture);
        EXPECT_EQ(exitCode, 2) << picture;
        EXPECT_TRUE(output.starts_with("qhost: cannot read '" + picture + "': it is damaged: ")) << output;
        EXPECT_LT(kb, smallKb + 16384) << picture << " beside " << smallKb << " KB for a small picture";
    }
}

TEST_F(Qhost, SaysWhenThisUserMayNotReadAPicture) {
    // Root reads anything, so it asks for another user, who must be able to run qhost here.
    const std::string asAnother = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    if (qhost("list", asAnother) != 0) GTEST_SKIP() << "another user cannot run qhost here: " << output;
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder / "in_00.png", fs::perms::none);
    fs::create_directory(folder / "closed");
    fs::copy_file(folder / "in_01.png", folder / "closed" / "in.png");
    fs::permissions(folder / "closed", fs::perms::owner_all);
    const std::pair<std::string, std::string> cases[] = {
        {"in_00.png", "this user may not read it"},
        {"closed/in.png", "this user may not open a folder on its path"},
        {"closed/in_%d.png", "this user may not open a folder on its path"}};
    for (const auto& [picture, cause] : cases) {
        EXPECT_EQ(qhost("render Q_Soften -i " + picture + " -o out.png", asAnother), 2);
        const std::string file = picture == "closed/in_%d.png" ? "closed/in_0.png" : picture;
        EXPECT_TRUE(printed("qhost: cannot read '" + file + "': " + cause) && printedOneLine()) << output;
    }
}

// The system refuses each write to the file, or its renaming, with the error named: the words are those of the
// error. Only a folder that is not there or may not be written is the user's to mend.
TEST_F(Qhost, SaysWhyAFileCannotBeWritten) {
    struct Refusal {
        std::string output;
        Refused calls;
        int error;
        std::string words;
    };
    const Refusal refusals[] = {{"out.png", Refused::Writes, ENOSPC, "cannot write 'out.png': the disk is full"},
                                {"out.bmp", Refused::Writes, ENOSPC, "cannot write 'out.bmp': the disk is full"},
                                {"out.png", Refused::Writes, EDQUOT, "cannot write 'out.png': Disk quota exceeded"},
                                {"out.png", Refused::Writes, EIO, "cannot write 'out.png': Input/output error"},
                                {"out.png", Refused::Renames, EIO, "cannot put 'out.png' in place: Input/output error"},
                                // What the disk refuses may show only when the file is flushed to it.
                                {"out.png", Refused::Flushes, EIO, "cannot write 'out.png': Input/output error"},
                                {"out.png", Refused::Flushes, ENOSPC, "cannot write 'out.png': the disk is full"}};
    for (const auto& [file, calls, error, words] : refusals) {
        std::vector<sock_filter> filter = refusal(calls, error);
        const sock_fprog program{.len = std::uint16_t(filter.size()), .filter = filter.data()};
        EXPECT_EQ(finish(start({"render", "Q_Soften", "-o", file}, {.refusing = &program})), 1);
        EXPECT_EQ(output, "qhost: " + words + "\n");
        EXPECT_EQ(written(), std::set<std::string>{}) << words;
    }

    // 50 blocks of 512 or 1024 bytes, as the shell counts them, where the frame takes 475 KB.
    EXPECT_EQ(qhost("render Q_Soften -o big.png", "ulimit -f 50 &&"), 1);
    EXPECT_EQ(output, "qhost: cannot write 'big.png': it is larger than a file this user may write\n");
    EXPECT_EQ(written(), std::set<std::string>{});

    // Root writes anywhere, so it asks for another user.
    fs::create_directory(folder / "shut");
    fs::permissions(folder / "shut",
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::string asAnother = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    if (qhost("list", asAnother) != 0) GTEST_SKIP() << "another user cannot run qhost here: " << output;
    EXPECT_EQ(qhost("render Q_Soften -i in_00.png -o shut/out.png", asAnother), 2);
    EXPECT_EQ(output, "qhost: cannot write 'shut/out.png': give a file in a folder that exists and is writable\n");
    EXPECT_TRUE(fs::is_empty(folder / "shut"));
    // Found before the first frame is rendered, which could not be read.
    fs::copy_file(folder / "in_00.png", folder / "bad_0.png");
    std::ofstream(folder / "bad_1.png") << "not a picture";
    EXPECT_EQ(qhost("render Q_Soften -i bad_%d.png -o shut/out_%d.png --frames 1-2", asAnother), 2);
    EXPECT_EQ(output, "qhost: cannot write 'shut/out_1.png': give a file in a folder that exists and is writable\n");
    EXPECT_TRUE(fs::is_empty(folder / "shut"));

    // One that it may write but not read, and so cannot open to flush, takes the frame all the same.
    fs::create_directory(folder / "drop");
    fs::permissions(folder / "drop", fs::perms::owner_all | fs::perms::others_write | fs::perms::others_exec);
    EXPECT_EQ(qhost("render Q_Soften -i in_00.png -o drop/out.png", asAnother), 0) << output;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "drop"), {}), 1);
    EXPECT_TRUE(fs::exists(folder / "drop" / "out.png"));
}

// Its staging file is always one that it made: a file or folder that has that form of name stays as it was.
// Made just before it makes its own there, under the very name that it chose, a file makes it pass over that name.
TEST_F(Qhost, TouchesNoFileButItsOwn) {
    std::ofstream(folder / "u.png.part") << "someone's\n";
    fs::create_directory(folder / "k.png.part");
    const Picture expected = Rig("Q_Soften", frame(0)).render();
    for (const std::string name : {"u.png", "k.png"}) {
        ASSERT_EQ(qhost("render Q_Soften -i in_00.png -o " + name, "umask 027 &&"), 0) << output;
        EXPECT_TRUE(samePicture(loadPicture(folder / name), expected));
        // As any new file under that umask.
        EXPECT_EQ(fs::status(folder / name).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    std::ifstream kept(folder / "u.png.part");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone's\n");
    EXPECT_TRUE(fs::is_directory(folder / "k.png.part"));
    EXPECT_EQ(written(), (std::set<std::string>{"k.png", "k.png.part", "u.png", "u.png.part"}));

    // Each file that it makes meets two names that are taken before it finds one free.
    const pid_t pid = start({"render", "Q_Soften", "-i", "in_00.png", "-o", "p.png"}, {.traced = true});
    std::vector<std::string> planted;
    int inARow = 0;
    const auto plant = [&](const __ptrace_syscall_info& call) {
        const bool opens =
            call.op == PTRACE_SYSCALL_INFO_ENTRY && call.entry.nr == SYS_openat && (call.entry.args[2] & O_CREAT) != 0;
        if (const std::string name = opens ? textOf(pid, call.entry.args[1]) : ""; isStaging(name)) {
            if (inARow++ == 2) {
                inARow = 0;
            } else {
                std::ofstream(folder / name) << "someone's\n";
                planted.push_back(name);
            }
        }
        return false;
    };
    ASSERT_FALSE(trace(pid, plant));
    ASSERT_EQ(endedWith, 0) << output;
    EXPECT_TRUE(samePicture(loadPicture(folder / "p.png"), expected));
    std::set<std::string> files = written();
    EXPECT_EQ(files.erase("p.png"), 1u);
    for (const std::string& name : planted) {
        std::ifstream plantedFile(folder / name);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(plantedFile), {}), "someone's\n") << name;
        files.erase(name);
    }
    EXPECT_GE(planted.size(), 4u) << "it made its staging file fewer than twice";
    EXPECT_EQ(files, (std::set<std::string>{"k.png", "k.png.part", "u.png", "u.png.part"}));
}

TEST_F(Qhost, RenderHelpTellsHowToWriteArbitraryData) {
    ASSERT_EQ(qhost("render --help"), 0);
    EXPECT_TRUE(printed("hex:") && printed("340 bytes")) << output;

    // Red to blue, as the help lays the gradient out.
    std::string flat;
    const auto word = [&](std::uint32_t value, bool bigEndian) {
        for (int byte = 0; byte < 4; ++byte) flat += char(value >> (bigEndian ? 24 - 8 * byte : 8 * byte));
    };
    for (const auto& [position, red, blue] : {std::array{0.f, 1.f, 0.f}, std::array{1.f, 0.f, 1.f}}) {
        for (const float f : {position, red, 0.f, blue, 1.f}) word(std::bit_cast<std::uint32_t>(f), true);
        word(1, true);
    }
    flat += std::string(12 * 24, '\0');
    word(2, false);
    std::string hex = "hex:";
    for (const char c : flat) hex += {"0123456789ABCDEF"[std::uint8_t(c) >> 4], "0123456789ABCDEF"[c & 15]};
    ASSERT_EQ(qhost("render Q_Ramp -i in_00.png -o ramp.png --set 'Gradient Type=Directional' --set Dithered=off "
                    "--set Gradient=" +
                    hex),
              0)
        << output;
    const Picture ramp = loadPicture(folder / "ramp.png");
    EXPECT_EQ(ramp.at(0, 3), (HostColour{255, 255, 0, 0}));
    EXPECT_EQ(ramp.at(8, 3), (HostColour{255, 0, 0, 255}));
}

// Under a rising cap the work runs short at each of its steps in turn, from the loading of the plug-in to the
// writing of the file: in qhost, in the system's loader, or in the plug-in, which answers error 4. The panel's
// Viewer needs hundreds of MB more than the rest, for its OpenGL library and its context; short of them it drew
// nothing, and the panel was written without it. On four processors, as the Viewer's caps are measured.
TEST_F(Qhost, ShortOfMemoryItSaysSoAndLeavesNoFile) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than any cap leaves";
#endif
    struct Command {
        std::string arguments, plugin;
        std::optional<Size> written;  // once the cap is high enough
    };
    const Command commands[] = {{"render Q_Jumble -o out.png", "Q_Jumble", Size{960, 540}},
                                {"panel Q_Soften -o out.png --click 160,70", "Q_Soften", Size{312, 300}},
                                {"about Q_Soften -o out.png", "Q_Soften", Size{500, 500}},
                                {"params Q_Soften", "Q_Soften", {}}};
    const std::string viewerRanShortWords = "qhost: out of memory while drawing the Viewer\n";
    ASSERT_EQ(qhost(commands[1].arguments), 0) << output;
    const Picture panel = loadPicture(folder / "out.png");
    fs::remove(folder / "out.png");
    bool loaderRanShort = false, writingRanShort = false, viewerRanShort = false;
    for (const auto& [command, plugin, size] : commands) {
        constexpr int smallStepKb = 512, largeStepKb = 8 << 10;
        int capKb = 4096;
        // Through the Viewer's hundreds of MB in large steps, then back over the last one in small steps: the
        // writing runs short just below the cap at which the command is done.
        bool refining = false;
        for (int stepKb = smallStepKb; capKb < 1 << 20; capKb += stepKb) {
            const int exitCode =
                qhost(command + " >/dev/null", "ulimit -v " + std::to_string(capKb) + " && " + onFourProcessors());
            if (exitCode == 0 && stepKb == largeStepKb) {
                fs::remove(folder / "out.png");
                capKb -= largeStepKb;
                stepKb = smallStepKb;
                refining = true;
                continue;
            }
            if (exitCode == 0) break;
            stepKb = output == viewerRanShortWords && !refining ? largeStepKb : smallStepKb;
            // Below the cap at which the system's loader can map qhost's own libraries, qhost cannot say a word.
            if (printed("error while loading shared libraries")) continue;
            const bool unloaded = output.starts_with("qhost: cannot load " + plugin + ": ");
            const bool saysWhy =
                output.starts_with("qhost: out of memory while ") &&
                (printed(" " + plugin + "\n") || printed(" writing 'out.png'\n") || output == viewerRanShortWords);
            EXPECT_EQ(exitCode, 1) << command << " at " << capKb << " KB: " << output;
            EXPECT_TRUE(printedOneLine() && (unloaded || saysWhy)) << command << " at " << capKb << " KB: " << output;
            EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 3) << command << " at " << capKb << " KB";
            loaderRanShort |= unloaded;
            writingRanShort |= output == "qhost: out of memory while writing 'out.png'\n";
            viewerRanShort |= output == viewerRanShortWords;
        }
        EXPECT_LT(capKb, 1 << 20) << command;
        if (size) {
            EXPECT_EQ(loadPicture(folder / "out.png").size(), *size) << command << " at " << capKb << " KB";
        }
        if (command == commands[1].arguments) {
            EXPECT_TRUE(samePicture(loadPicture(folder / "out.png"), panel)) << "the panel at " << capKb << " KB";
        }
        fs::remove(folder / "out.png");
    }
    EXPECT_TRUE(loaderRanShort && writingRanShort && viewerRanShort);
}

// A Viewer's OpenGL library does not check every block it takes: once the Viewer's context was made, a cap that
// left it a little less than it needed to make the context or draw on it ended the host by a signal. On four
// processors, as the caps were measured, for band threads take address space of their own. Q_Ramp has two Viewers.
// Where the environment named the compiling rasteriser, whose room was never measured, Q_Jumble's band ended by
// SIGSEGV or SIGABRT at 428 to 446 MB. A panel that is written has its Viewer: short of the room for a context, or
// for its library, the Viewer drew nothing and the panel was written without it, up to 410 MB for Q_Jumble, 610 for
// Q_Soften and 630 for Q_Ramp.
TEST_F(Qhost, ShortOfMemoryAViewerDrawsOrSaysSoButNeverEndsTheHost) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than any cap leaves";
#endif
    const std::string onFour = onFourProcessors();
    struct Band {
        std::string plugin;
        int fromMb, toMb;
        std::string environment = "";
    };
    const Band bands[] = {{"Q_Jumble", 386, 412},
                          {"Q_Soften", 500, 560},
                          {"Q_Ramp", 590, 630},
                          {"Q_Jumble", 428, 446, "GALLIUM_DRIVER=llvmpipe"}};
    for (const auto& [plugin, fromMb, toMb, environment] : bands) {
        ASSERT_EQ(qhost("panel " + plugin + " -o whole.png", onFour), 0) << output;
        const Picture whole = loadPicture(folder / "whole.png");
        for (int capMb = fromMb; capMb <= toMb; capMb += 2) {
            const int exitCode =
                qhost("panel " + plugin + " -o out.png >/dev/null",
                      "ulimit -v " + std::to_string(capMb * 1024) + " && " + environment + " " + onFour);
            if (exitCode == 0) {
                EXPECT_TRUE(samePicture(loadPicture(folder / "out.png"), whole))
                    << plugin << " at " << capMb << " MB " << environment;
                fs::remove(folder / "out.png");
                continue;
            }
            EXPECT_EQ(exitCode, 1) << plugin << " at " << capMb << " MB " << environment << ": " << output;
            EXPECT_TRUE(printedOneLine() && output.starts_with("qhost: out of memory while "))
                << plugin << " at " << capMb << " MB " << environment << ": " << output;
            EXPECT_FALSE(fs::exists(folder / "out.png")) << plugin << " at " << capMb << " MB " << environment;
        }
    }
}

// Without OpenGL there is no Viewer to draw, which is no lack of memory: the panel is written without it, and
// nothing is said. The library is hidden behind an empty file in a mount namespace of qhost's own, where the system
// gives one.
TEST_F(Qhost, WithoutOpenGLThePanelIsWrittenWithoutItsViewer) {
    link_map* mesa = nullptr;
    void* const loaded = dlopen("libOSMesa.so.8", RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(loaded && dlinfo(loaded, RTLD_DI_LINKMAP, &mesa) == 0 && mesa) << "no OpenGL library here";
    if (std::system("unshare -rm true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace for this user";
    ASSERT_EQ(qhost("panel Q_Soften -o whole.png"), 0) << output;
    const Picture whole = loadPicture(folder / "whole.png");

    const std::string hidden = "unshare -rm sh -c 'mount --bind /dev/null " + fs::canonical(mesa->l_name).string() +
                               " && exec \"$0\" \"$@\"' ";
    EXPECT_EQ(qhost("panel Q_Soften -o bare.png", hidden), 0) << output;
    EXPECT_EQ(output, "");
    const Picture bare = loadPicture(folder / "bare.png");
    ASSERT_EQ(bare.size(), whole.size());
    // Where the Viewer is missing, the window's background shows.
    constexpr HostColour background{255, 180, 180, 180};
    int missing = 0, wrong = 0;
    for (int y = 0; y < bare.height(); ++y) {
        for (int x = 0; x < bare.width(); ++x) {
            if (bare.at(x, y) == whole.at(x, y)) continue;
            ++missing;
            wrong += bare.at(x, y) != background;
        }
    }
    EXPECT_GT(missing, 0) << "the Viewer was drawn";
    EXPECT_EQ(wrong, 0) << "pixels that are neither the whole panel's nor the background";
}

// Mesa draws with the rasteriser the environment names. The Viewer's room was measured for the plain one alone, so
// it takes that one whatever is named: the compiling one drew other pixels, and a name Mesa lacks, or a driver this
// Mesa does not offer, ended the host by SIGSEGV while the Viewer's context was made. An empty name is no name to
// Mesa, which then takes the compiling one.
TEST_F(Qhost, AViewerDrawsTheSamePanelWhateverRasteriserTheEnvironmentNames) {
    ASSERT_EQ(qhost("panel Q_Jumble -o plain.png", "unset GALLIUM_DRIVER DRAW_USE_LLVM &&"), 0) << output;
    const Picture plain = loadPicture(folder / "plain.png");
    for (const char* environment :
         {"GALLIUM_DRIVER=llvmpipe", "GALLIUM_DRIVER=", "GALLIUM_DRIVER=zink", "GALLIUM_DRIVER=no-such-rasteriser"}) {
        const int exitCode = qhost("panel Q_Jumble -o named.png", std::string(environment) + " ");
        EXPECT_EQ(exitCode, 0) << environment << ": " << output;
        if (exitCode == 0) {
            EXPECT_TRUE(samePicture(loadPicture(folder / "named.png"), plain)) << environment;
        }
        fs::remove(folder / "named.png");
    }
}

TEST_F(Qhost, PanelTakesGesturesInOrderAndPrintsWhatTheyChange) {
    // Two Viewer pixels to the picture's. The circle's centre is at 156,178, and the second tab at 160,70.
    ASSERT_EQ(savePicture(noisePicture({100, 100}), folder / "square.png", PictureFormat::Png), std::error_code());
    const std::string panel = "panel Q_Soften -i square.png -o out.png --set Radius=20 ";
    EXPECT_EQ(
        qhost(panel + "--hover 1,1 --drag 196,178,206,178 --click 160,70 --drag 206,178,216,178 --drag 255,150,-9,150"),
        0);
    EXPECT_EQ(output, "4=25\n20=0\n");
    EXPECT_EQ(loadPicture(folder / "out.png").size(), (Size{312, 300}));

    fs::remove(folder / "out.png");
    for (const char* gesture : {"--click 1", "--click 312,0", "--drag 1,1,2"}) {
        EXPECT_EQ(qhost(panel + gesture), 2) << gesture;
        EXPECT_FALSE(fs::exists(folder / "out.png"));
    }
    EXPECT_EQ(qhost("about Q_Soften -o out.png"), 0);
    EXPECT_EQ(loadPicture(folder / "out.png").size(), (Size{500, 500}));
}

std::string clipFrame(int frame) {
    const std::string number = std::to_string(frame);
    return "out_" + std::string(3 - number.size(), '0') + number + ".png";
}

// Each frame is put in place once it is written, so a signal leaves all those that were finished, whole. One that
// qhost may catch also lets it remove the file under way and say what it kept; SIGKILL leaves that file at most.
TEST_F(Qhost, InterruptedItKeepsTheFinishedFramesAndEndsByTheSignal) {
    Rig rig("Q_Soften", builtInClip());
    for (const int signal : {SIGINT, SIGHUP, SIGKILL}) {
        const pid_t pid = start({"render", "Q_Soften", "-o", "out_%03d.png", "--frames", "0-100"});
        ASSERT_EQ(interrupt(pid, signal, [&] { return fs::exists(folder / clipFrame(6)); }), 128 + signal) << output;

        std::set<std::string> files = written();
        int kept = 0;
        for (; files.erase(clipFrame(kept)) > 0; ++kept)
            EXPECT_EQ(loadPicture(folder / clipFrame(kept)).size(), (Size{960, 540})) << signal;
        ASSERT_TRUE(kept >= 7 && kept < 101) << signal << ": " << ::testing::PrintToString(written());
        EXPECT_TRUE(samePicture(loadPicture(folder / clipFrame(kept - 1)), rig.render(kept - 1)));
        if (signal == SIGKILL) {
            EXPECT_TRUE(files.empty() || (files.size() == 1 && isStaging(*files.begin()) &&
                                          files.begin()->starts_with(clipFrame(kept) + '.')))
                << ::testing::PrintToString(files);
        } else {
            EXPECT_EQ(files, std::set<std::string>{}) << signal;
            EXPECT_TRUE(
                output.starts_with("qhost: interrupted; the " + std::to_string(kept) + " frames that were finished") &&
                printedOneLine())
                << output;
        }
        for (const std::string& name : written()) fs::remove(folder / name);
    }
}

// A render farm's limit of processor time asks it to stop by SIGXCPU, as the user does by SIGTERM. Past the soft
// limit the system sends it again each second of processor time until the hard limit, which ends it by SIGKILL.
TEST_F(Qhost, AtItsLimitOfProcessorTimeItStopsAsAsked) {
    Rig rig("Q_Fisheye", builtInClip());
    const pid_t pid = start({"render", "Q_Fisheye", "-o", "out_%03d.png", "--frames", "0-200"},
                            {.processors = 4, .processorSeconds = 1});
    ASSERT_EQ(finish(pid), 128 + SIGXCPU) << output;
    std::set<std::string> files = written();
    int kept = 0;
    for (; files.erase(clipFrame(kept)) > 0; ++kept)
        EXPECT_EQ(loadPicture(folder / clipFrame(kept)).size(), (Size{960, 540}));
    ASSERT_TRUE(kept >= 1 && kept < 201) << ::testing::PrintToString(written());
    EXPECT_TRUE(samePicture(loadPicture(folder / clipFrame(kept - 1)), rig.render(kept - 1)));
    EXPECT_EQ(files, std::set<std::string>{});
    EXPECT_TRUE(output.starts_with("qhost: interrupted; ") && printedOneLine()) << output;
}

// Held as it writes a frame, it is sent SIGXCPU as the system repeats it, twice: the frame is finished and kept,
// and it stops as for one request, with its words. On one processor, where the PNG writer starts no thread of its
// own that could take a signal out of the trace's sight.
TEST_F(Qhost, ARepeatedSIGXCPUIsNoSecondRequest) {
    const pid_t pid =
        start({"render", "Q_Soften", "-o", "out_%03d.png", "--frames", "0-2"}, {.processors = 1, .traced = true});
    long lastCall = -1;
    const bool held = trace(pid, [&](const __ptrace_syscall_info& call) {
        if (call.op == PTRACE_SYSCALL_INFO_ENTRY) lastCall = long(call.entry.nr);
        return call.op == PTRACE_SYSCALL_INFO_EXIT && lastCall == SYS_write &&
               std::ranges::any_of(written(), isStaging);
    });
    ASSERT_TRUE(held) << "it was never found writing a frame";
    // Each is taken before the next is sent, as a second one sent while the first waits would be lost.
    long passOn = 0;  // a signal that it was found about to take goes on to it
    int status = 0;
    const auto goOn = [&] {
        return ptrace(PTRACE_SYSCALL, pid, nullptr, std::exchange(passOn, 0)) == 0 && waitpid(pid, &status, 0) == pid &&
               WIFSTOPPED(status);
    };
    for (int sent = 1; sent <= 2; ++sent) {
        kill(pid, SIGXCPU);
        bool taken = false;
        while (!taken && goOn()) {
            taken = WSTOPSIG(status) == SIGXCPU;
            if (WSTOPSIG(status) != (SIGTRAP | 0x80)) passOn = WSTOPSIG(status);
        }
        ASSERT_TRUE(taken) << "it ended before it took signal " << sent;
    }
    ptrace(PTRACE_DETACH, pid, nullptr, passOn);
    ASSERT_EQ(finish(pid), 128 + SIGXCPU) << output;
    EXPECT_EQ(output, "qhost: interrupted; '" + clipFrame(0) + "' was finished and is kept\n");
    EXPECT_EQ(written(), std::set<std::string>{clipFrame(0)});
}

// A second signal ends it at once, but the file under way goes first. Stopped while it writes a frame, it is sent
// two, which it takes one after the other once it goes on.
TEST_F(Qhost, ASecondSignalRemovesTheFileUnderWay) {
    const pid_t pid = start({"render", "Q_Soften", "-o", "out_%03d.png", "--frames", "0-100"});
    const auto writing = [&] { return std::ranges::any_of(written(), isStaging); };
    const auto stoppedWhileWriting = [&] {
        if (!writing()) return false;
        int status = 0;
        kill(pid, SIGSTOP);
        if (waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) {
            ADD_FAILURE() << "it ended before it was found writing";
            return true;
        }
        const bool found = writing();
        if (found) {
            kill(pid, SIGINT);
            kill(pid, SIGTERM);
        }
        kill(pid, SIGCONT);
        return found;
    };
    const int exitCode = interrupt(pid, 0, stoppedWhileWriting);
    EXPECT_TRUE(exitCode == 128 + SIGINT || exitCode == 128 + SIGTERM) << exitCode << ": " << output;
    int kept = 0;
    for (; fs::exists(folder / clipFrame(kept)); ++kept)
        EXPECT_EQ(loadPicture(folder / clipFrame(kept)).size(), (Size{960, 540}));
    EXPECT_EQ(written().size(), std::size_t(kept)) << ::testing::PrintToString(written());
}

// Held where the system call that made its staging file returns, before it has run a line of its own, it gets two
// requests: they wait until the file is named, and the second removes it.
TEST_F(Qhost, ASecondSignalJustAfterTheStagingFileIsMadeRemovesIt) {
    const pid_t pid = start({"render", "Q_Soften", "-o", "out.png"}, {.traced = true});
    const bool held = trace(pid, [&](const __ptrace_syscall_info& call) {
        return call.op == PTRACE_SYSCALL_INFO_EXIT && std::ranges::any_of(written(), isStaging);
    });
    ASSERT_TRUE(held) << "it was never found having just made its staging file";
    kill(pid, SIGINT);
    kill(pid, SIGTERM);
    ptrace(PTRACE_DETACH, pid, nullptr, 0);
    const int exitCode = finish(pid);
    EXPECT_TRUE(exitCode == 128 + SIGINT || exitCode == 128 + SIGTERM) << exitCode << ": " << output;
    EXPECT_EQ(written(), std::set<std::string>()) << "left behind";
}

// Each frame reaches the disk before its name says that it is finished, and the name does before the next frame is
// begun: after a crash of the system, a name stands on a whole frame.
TEST_F(Qhost, FlushesEachFrameBeforeItIsRenamedAndTheFolderAfter) {
    const pid_t pid = start({"render", "Q_Soften", "-o", "out_%d.png", "--frames", "0-2"}, {.traced = true});
    // "flush FILE" and "rename FROM TO", the files named as in the folder and the folder itself as "."
    std::vector<std::string> calls;
    const fs::path here = fs::canonical(folder);
    const auto saw = [&](const __ptrace_syscall_info& call) {
        if (call.op != PTRACE_SYSCALL_INFO_ENTRY) return false;
        const auto argument = [&](int index) { return call.entry.args[index]; };
        switch (call.entry.nr) {
            case SYS_fsync:
            case SYS_fdatasync: {
                std::error_code unnamed;
                const fs::path file =
                    fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(argument(0)), unnamed);
                calls.push_back("flush " + file.lexically_relative(here).string());
                break;
            }
            case SYS_rename:
                calls.push_back("rename " + textOf(pid, argument(0)) + ' ' + textOf(pid, argument(1)));
                break;
            case SYS_renameat:
            case SYS_renameat2:
                calls.push_back("rename " + textOf(pid, argument(1)) + ' ' + textOf(pid, argument(3)));
                break;
            default: break;
        }
        return false;
    };
    ASSERT_FALSE(trace(pid, saw));
    ASSERT_EQ(endedWith, 0) << output;
    EXPECT_EQ(written(), (std::set<std::string>{"out_0.png", "out_1.png", "out_2.png"}));

    std::vector<std::string> flushed;
    for (const std::string& call : calls) {
        if (!call.starts_with("rename ")) continue;
        const std::string from = call.substr(7, call.find(' ', 7) - 7);
        EXPECT_TRUE(from.ends_with(".part")) << call;
        flushed.insert(flushed.end(), {"flush " + from, call, "flush ."});
    }
    EXPECT_EQ(flushed.size(), 9u);
    EXPECT_EQ(calls, flushed);
}

// Sent while it writes the last frame, which it then times, the signal finds both frames finished: they are kept,
// and it says so.
TEST_F(Qhost, InterruptedWhileTimingItSaysWhatItKept) {
    std::ofstream(folder / "large.png", std::ios::binary) << blankPng(2000, 2000);
    const pid_t pid =
        start({"render", "Q_Affine", "-i", "large.png", "-o", "o_%d.bmp", "--frames", "0-1", "--time", "100000"});
    const auto writingTheLast = [&] {
        return std::ranges::any_of(
            written(), [](const std::string& name) { return name.starts_with("o_1.bmp.") && isStaging(name); });
    };
    ASSERT_EQ(interrupt(pid, SIGTERM, writingTheLast), 128 + SIGTERM) << output;
    EXPECT_EQ(output, "qhost: interrupted; the 2 frames that were finished are kept, 'o_0.bmp' to 'o_1.bmp'\n");
    EXPECT_EQ(written(), (std::set<std::string>{"large.png", "o_0.bmp", "o_1.bmp"}));
    EXPECT_EQ(loadPicture(folder / "o_1.bmp").size(), (Size{2000, 2000}));
}

// A render takes many seconds here. The signal reaches the plug-in's polls, so that it gives up at once.
TEST_F(Qhost, ARenderUnderWayStopsAtTheSignal) {
    std::ofstream(folder / "large.png", std::ios::binary) << blankPng(3000, 3000);
    const pid_t pid =
        start({"render", "Q_Grow", "-i", "large.png", "-o", "out.png", "--set", "Size=5000"}, {.processors = 2});
    // Its band thread shows that the render is under way.
    const fs::path threads = "/proc/" + std::to_string(pid) + "/task";
    const auto rendering = [&] { return std::distance(fs::directory_iterator(threads), {}) >= 2; };
    ASSERT_EQ(interrupt(pid, SIGTERM, rendering), 128 + SIGTERM) << output;
    EXPECT_LT(stopping.value().count(), 3) << "seconds";
    EXPECT_EQ(output, "qhost: interrupted before a frame was finished; nothing was written\n");
    EXPECT_EQ(written(), std::set<std::string>{"large.png"});
}

TEST(ParamText, NumbersAreWrittenSoThatTheyReadBackExactly) {
    Plugin plugin(findPlugin(pluginFolder(), "Q_Soften"));
    constexpr int aspect = 5;
    EXPECT_EQ(formatValue(plugin.params()[aspect], parseValue(plugin, aspect, "-0.1")), "-0.1");
    for (Fixed value = -100 * fixedOne; value <= 100 * fixedOne; value += 1237)
        ASSERT_EQ(parseValue(plugin, aspect, formatValue(plugin.params()[aspect], value)), ParamValue(value));
}

}  // namespace
}  // namespace qv::test
