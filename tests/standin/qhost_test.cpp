#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cstring>
#include <fstream>

#include "standin/param_text.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

using namespace standin;
namespace fs = std::filesystem;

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

    /// The exit code, or -1 for a signal; what was printed is in `output`. `before` is a command that runs it.
    int qhost(const std::string& arguments, const std::string& before = "") {
        const fs::path program = pluginFolder().parent_path() / "bin" / "qhost";
        FILE* pipe =
            popen(("cd '" + folder.string() + "' && " + before + " '" + program.string() + "' " + arguments + " 2>&1")
                      .c_str(),
                  "r");
        output.clear();
        for (int c = 0; (c = std::fgetc(pipe)) != EOF;) output += char(c);
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool printed(const std::string& text) const { return output.find(text) != std::string::npos; }
    bool printedOneLine() const { return !output.empty() && output.find('\n') == output.size() - 1; }

    const fs::path folder = fs::temp_directory_path() / ("qhost-test-" + std::to_string(getpid()));
    std::string output;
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
    const std::pair<std::string, std::string> cases[] = {{"Q_Nothing -o out.png", "Q_Soften"},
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
                                                         {"Q_Soften -o out%d.png --frames 0-3", "in_03.png"},
                                                         {"Q_Soften -o taken%d.png --frames 0-1", "taken1.png"},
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
TEST_F(Qhost, SaysThatADamagedPictureIsDamagedAsInputLayerOrPanelSource) {
    const std::string header = pngChunk("IHDR", std::string("\0\0\0\x04\0\0\0\x04\x08\x06\0\0\0", 13));
    std::ofstream(folder / "unpacks.png", std::ios::binary)
        << pngSignature + header + pngChunk("IDAT", std::string("\x78\x9c\x07\0\0\0\0", 7)) + pngChunk("IEND", "");
    std::ofstream(folder / "long.png", std::ios::binary)
        << pngSignature + header + std::string("\x80\0\0\0IDAT", 8) + std::string(9, 0);
    for (const std::string picture : {"unpacks.png", "long.png"}) {
        for (const std::string& arguments : {"render Q_Soften -i " + picture, "panel Q_Soften -i " + picture,
                                             "render Q_Smear -i in_00.png --set Matte=" + picture}) {
            EXPECT_EQ(qhost(arguments + " -o out.png"), 2) << arguments;
            EXPECT_TRUE(printed("qhost: cannot read '" + picture + "': it is damaged") && printedOneLine()) << output;
            EXPECT_FALSE(fs::exists(folder / "out.png"));
        }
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
        {"in_00.png", "this user may not read it"}, {"closed/in.png", "this user may not open a folder on its path"}};
    for (const auto& [picture, cause] : cases) {
        EXPECT_EQ(qhost("render Q_Soften -i " + picture + " -o out.png", asAnother), 2);
        EXPECT_TRUE(printed("qhost: cannot read '" + picture + "': " + cause) && printedOneLine()) << output;
    }
}

// A link in place of the file that is written first stands in for a full disk.
TEST_F(Qhost, SaysWhenTheDiskIsFull) {
    for (const std::string name : {"out.png", "out.bmp"}) {
        fs::create_symlink("/dev/full", folder / (name + ".part"));
        EXPECT_EQ(qhost("render Q_Soften -i in_00.png -o " + name), 1);
        EXPECT_EQ(output, "qhost: cannot write '" + name + "': the disk is full\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 3) << name;
    }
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

// Under a rising cap the work runs short at each of its steps in turn, up to the writing of the file.
TEST_F(Qhost, ShortOfMemoryItSaysSoAndLeavesNoFile) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than any cap leaves";
#endif
    bool writingRanShort = false;
    int capKb = 4096;
    for (; capKb < 1 << 20; capKb += 1024) {
        const int exitCode = qhost("render Q_Jumble -o out.png", "ulimit -v " + std::to_string(capKb) + " &&");
        if (exitCode == 0) break;
        // Below the cap at which the system's loader can map qhost's libraries, or the plug-in's, it says so.
        if (printed("error while loading shared libraries") || printed("failed to map segment")) continue;
        EXPECT_EQ(exitCode, 1) << capKb << " KB: " << output;
        EXPECT_TRUE(printedOneLine() &&
                    (output.starts_with("qhost: out of memory while ") || output.starts_with("qhost: Q_Jumble ")))
            << capKb << " KB: " << output;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 3) << capKb << " KB";
        writingRanShort |= output == "qhost: out of memory while writing 'out.png'\n";
    }
    EXPECT_TRUE(writingRanShort);
    EXPECT_EQ(loadPicture(folder / "out.png").size(), (Size{960, 540})) << capKb << " KB";
}

TEST_F(Qhost, PanelTakesGesturesInOrderAndPrintsWhatTheyChange) {
    // Two Viewer pixels to the picture's. The circle's centre is at 157,178, and the second tab at 160,70.
    ASSERT_EQ(savePicture(noisePicture({101, 101}), folder / "square.png", PictureFormat::Png), std::error_code());
    const std::string panel = "panel Q_Soften -i square.png -o out.png --set Radius=20 ";
    EXPECT_EQ(
        qhost(panel + "--hover 1,1 --drag 197,178,207,178 --click 160,70 --drag 207,178,217,178 --drag 255,150,-9,150"),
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

TEST(ParamText, NumbersAreWrittenSoThatTheyReadBackExactly) {
    Plugin plugin(findPlugin(pluginFolder(), "Q_Soften"));
    constexpr int aspect = 5;
    EXPECT_EQ(formatValue(plugin.params()[aspect], parseValue(plugin, aspect, "-0.1")), "-0.1");
    for (Fixed value = -100 * fixedOne; value <= 100 * fixedOne; value += 1237)
        ASSERT_EQ(parseValue(plugin, aspect, formatValue(plugin.params()[aspect], value)), ParamValue(value));
}

}  // namespace
}  // namespace qv::test
