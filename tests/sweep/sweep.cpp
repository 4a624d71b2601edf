/*
 * Puts plug-ins through default and random scenarios, with the number and the first seed taken
 * from the environment. SetUp counts host handles and heap blocks before a test loads anything,
 * and TearDown compares the counts once the plug-in should be gone. Renders go through one
 * function that checks the surroundings of the output, the input and the error; a second one adds
 * a time limit through the progress callback. Open cases form a chain behind a global pointer,
 * which the signal handler walks to name them after a crash or a hang.
 */
#include "tests/sweep/sweep.h"

#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>

namespace qv::sweep {
namespace {

constexpr int briefSweep = 120;
constexpr int soakSweep = 1000;
// In processor time, so that a busy machine checks as much as an idle one.
constexpr std::clock_t patience = CLOCKS_PER_SEC / 2;
constexpr unsigned secondsUntilHung = 120;

// Head of the chain of open cases, linked through `outer_` from the innermost outwards. It is a
// global because a signal handler is given nothing but the signal's number.
const Case* innermostCase = nullptr;

// A variable that is set must begin with a number, as std::stoul throws on other text.
unsigned setting(const char* name, unsigned otherwise) {
    const char* text = std::getenv(name);
    return text ? unsigned(std::stoul(text)) : otherwise;
}

std::vector<std::string> pluginNames() {
    std::vector<std::string> names;
    for (const Pipl& plugin : findPlugins(pluginFolder())) names.push_back(plugin.name);
    return names;
}

}  // namespace

Licence licenceOf(const std::string& plugin) {
    // Their random sequences start anew in each band and region.
    if (plugin == "Q_Scatter" || plugin == "Q_Refract") return {.variesWithBands = true, .variesWithRegion = true};
    // Without its reference frame, it takes the current one.
    if (plugin == "Q_Steady") return {.rendersWithoutCheckout = true};
    return {};
}

int sweepSize() { return int(setting("QV_SWEEP", briefSweep)); }

bool isSoak() { return sweepSize() >= soakSweep; }

// The deadline is fixed when the callback is made, so each render needs a new one: a callback kept
// for longer cancels at every poll once its half second is spent.
std::function<HostError()> impatientHost() {
    return [deadline = std::clock() + patience] { return std::clock() > deadline ? userCancelled : HostError::None; };
}

void reportOpenCases(int signal) {
    // Plain write and _exit, since the signal may arrive in the middle of an allocation or of a
    // stream's output. The descriptions were built beforehand, and nothing is allocated here.
    const auto say = [](std::string_view text) { return write(STDERR_FILENO, text.data(), text.size()); };
    if (signal == SIGALRM) say("\nThe plug-in neither ends nor polls.");
    for (const Case* open = innermostCase; open; open = open->outer_) {
        say("\nIn: ");
        say(open->description_);
    }
    say("\n");
    _exit(EXIT_FAILURE);
}

// Members are initialised in the order of their declaration: the trace reads `description_` after
// the text has moved there, and the case joins the chain only when its text is ready for the
// handler. A nested case starts the 120 seconds anew.
Case::Case(std::string description)
    : description_(std::move(description)),
      trace_(__FILE__, __LINE__, description_),
      outer_(std::exchange(innermostCase, this)) {
    alarm(secondsUntilHung);
}

// Cases must end in the reverse order of their start, as scopes do. An inner one leaves the alarm
// running for the case around it; only the outermost turns it off.
Case::~Case() {
    innermostCase = outer_;
    if (!outer_) alarm(0);
}

void Sweep::SetUp() {
    for (const int signal : {SIGABRT, SIGALRM, SIGSEGV, SIGFPE}) {
        struct sigaction present {};
        sigaction(signal, nullptr, &present);
        if (present.sa_handler == SIG_DFL) std::signal(signal, reportOpenCases);  // a sanitizer's own says more
    }
    HostMemory::get().policy = {.moveUnlocked = true, .limit = std::size_t{256} << 20};
    heapPolicy() = {.track = true};
    handlesBefore_ = HostMemory::get().handleCount();
    heapBlocksBefore_ = liveHeapBlocks();
}

void Sweep::TearDown() {
    EXPECT_EQ(HostMemory::get().handleCount(), handlesBefore_) << "host handles have leaked";
    EXPECT_EQ(liveHeapBlocks(), heapBlocksBefore_) << "heap blocks have leaked";
    // RTLD_NOLOAD yields a handle only for a library that is already resident, so the check itself
    // loads nothing.
    EXPECT_FALSE(dlopen(findPlugin(pluginFolder(), GetParam()).file.c_str(), RTLD_LAZY | RTLD_NOLOAD))
        << "the library is still loaded";
}

std::unique_ptr<Plugin> Sweep::load(const Machine& on) const {
    // Set before the plug-in is constructed, so that its loading already meets this machine. It
    // stays set until the next load.
    machine = on;
    return std::make_unique<Plugin>(findPlugin(pluginFolder(), GetParam()));
}

std::vector<Scenario> Sweep::scenarios(Plugin& plugin, int thinning) {
    std::vector<Scenario> all{Scenario::plain()};
    // Rounds up, so that thinning leaves at least one of any random scenarios: 120 with a thinning
    // of 50 gives 169 / 50 = 3.
    const unsigned count = (sweepSize() + thinning - 1) / thinning;
    for (unsigned i = 0; i < count; ++i) all.push_back(Scenario::random(plugin, setting("QV_SEED", 1) + i));
    return all;
}

Picture Sweep::render(Instance& instance, const Scenario& scenario, std::uint8_t background) {
    const Picture inputBefore = *scenario.input->frame(scenario.frame);
    Picture output(scenario.outputSize, {background, background, background, background});
    const auto checkAftermath = [&] {
        EXPECT_TRUE(output.paddingIntact()) << "wrote outside the output's rows";
        EXPECT_TRUE(*scenario.input->frame(scenario.frame) == inputBefore) << "wrote to its input";
        EXPECT_EQ(instance.openCheckouts(), 0u);
    };
    try {
        instance.render(scenario.frame, output);
    } catch (const PluginError& error) {
        checkAftermath();
        // Only running out of memory in the Render command may carry a message; any other failure
        // must come with an empty one.
        const bool outOfMemory = error.code == HostError::OutOfMemory && error.command == Command::Render;
        EXPECT_EQ(error.message, outOfMemory ? instance.plugin().name() + " out of memory." : "");
        throw;
    }
    checkAftermath();
    return output;
}

std::optional<Picture> Sweep::renderIfFeasible(Instance& instance, const Scenario& scenario, std::uint8_t background) {
    // The defaults get all the time they need, so that no check can pass by comparing nothing.
    if (!scenario.seed) return render(instance, scenario, background);

    // The host's last answer, against which the outcome is judged: once it has cancelled, the
    // render must fail, and with that code unless memory ran out.
    HostError answer = HostError::None;
    instance.onProgress = [&, host = impatientHost()] { return answer = host(); };
    std::optional<Picture> output;
    try {
        output = render(instance, scenario, background);
        EXPECT_FALSE(failed(answer)) << "an interrupted render was reported as a success";
    } catch (const PluginError& error) {
        EXPECT_TRUE(error.code == HostError::OutOfMemory || error.code == answer) << error.what();
    }
    // The callback refers to locals of this call, so it must not stay behind.
    instance.onProgress = nullptr;
    return output;
}

// GoogleTest allows only letters, digits and underscores in a test's name, so the plug-ins' names
// have to keep to them.
INSTANTIATE_TEST_SUITE_P(Every, Sweep, testing::ValuesIn(pluginNames()),
                         [](const auto& plugin) { return plugin.param; });

}  // namespace qv::sweep

// A sanitizer's report then ends in the handler that names the case.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" [[gnu::visibility("default")]] const char* __asan_default_options() { return "abort_on_error=1"; }
extern "C" [[gnu::visibility("default")]] const char* __ubsan_default_options() {
    return "abort_on_error=1:print_stacktrace=1";
}
// NOLINTEND(bugprone-reserved-identifier)
