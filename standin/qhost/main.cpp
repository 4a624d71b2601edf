// qhost: the command line of the stand-in host. Exit code 2 means bad input, 1 that a plug-in or the writing of a
// result failed; a closed pipe or a full disk under standard output fails it too. Each frame is written under a new
// name of its own beside its file, `out.png.k3Rw9a.part`, and renamed onto that file as soon as it is whole and on the
// disk, the renaming on the disk too before the next frame is begun, so a file under its own name is always whole, also
// after a crash of the system, and a job that fails or is killed keeps every frame that it finished. The last
// frame waits until what the command prints has reached standard output. On SIGINT, SIGTERM, SIGHUP or SIGXCPU (a soft
// limit of processor time) it removes the frame under way, says which it kept, and ends by that signal: exit status
// 130, 143, 129 or 152. A second such signal removes the file under way and ends it at once; SIGXCPU, which the system
// repeats each second of processor time, counts once.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>
#include <set>

#include "platform/interruption.h"
#include "standin/errors.h"
#include "standin/memory.h"
#include "standin/qhost/commands.h"

namespace qv::standin {
namespace {

constexpr const char* arbitraryDataHelp =
    "An arbitrary parameter takes hex: and two hexadecimal digits for each byte of its value as the\n"
    "plug-in flattens it. Q_Ramp's Gradient is 340 bytes: 14 colour keys of 24 bytes, then a 4-byte\n"
    "origin, little-endian, on which the picture does not depend. A key is six 4-byte words, each\n"
    "big-endian: its position, red, green, blue and alpha, floats from 0 to 1, and 1 for a key in use\n"
    "or 0. Keys 0 and 1 are the two ends.";

void addPluginName(CLI::App& command, JobOptions& options) {
    command.add_option("NAME", options.plugin, "The plug-in, as `qhost list` names it")->required();
}

void addJobOptions(CLI::App& command, JobOptions& options) {
    const auto add = [&](const char* name, auto& value, const char* form, const char* help) {
        // A script's unset variable must not pass for an option that was left out.
        const auto isGiven = [form](const std::string& text) {
            return text.empty() ? std::string("takes ") + form + ", not an empty text" : "";
        };
        return command.add_option(name, value, help)->type_name(form)->allow_extra_args(false)->check(isGiven);
    };
    addPluginName(command, options);
    add("-o,--output", options.output, "OUT", "A .png or .bmp file; with --frames a pattern such as out_%03d.png")
        ->required();
    add("-i,--input", options.input, "PICTURE", "A still, or a clip such as in_%03d.png; without it, a built-in clip");
    add("--frame", options.frame, "N", "The frame to render (0)");
    add("--set", options.settings, "KEY=VALUE", "Sets a parameter, by index, name, checkbox label or Group/Name");
    add("--key", options.keys, "FRAME:KEY=VALUE", "Sets a keyframe; values are linear between keyframes");
    add("--quality", options.quality, "high|draft", "The host's render quality (high)");
    add("--downsample", options.downsample, "N", "Says that the pictures are 1/N of full size");
    add("--pixel-aspect", options.pixelAspect, "N/D", "A pixel's width over its height (1/1)");
    add("--extent", options.extent, "LEFT,TOP,RIGHT,BOTTOM", "The part of the frame that is needed");
    add("--frames", options.frames, "A-B", "The frames to render, each put in place as soon as it is written");
    add("--time", options.timedRenders, "N", "Renders N more times and prints the median time");
}

void addPanelCommand(CLI::App& app, JobOptions& options) {
    CLI::App* panel =
        app.add_subcommand("panel", "Saves the banner and the custom controls; prints what gestures change");
    addJobOptions(*panel, options);
    const auto add = [&](const char* name, const char* form, const char* help) -> const CLI::Option* {
        return panel->add_option(name)->description(help)->type_name(form)->take_all()->group(
            "Gestures, in order and in pixels of that picture");
    };
    const std::set gestureOptions{add("--hover", "X,Y", "Moves the pointer there"),
                                  add("--click", "X,Y", "Presses and releases there"),
                                  add("--drag", "X0,Y0,X1,Y1", "Presses, moves and releases")};
    panel->callback([panel, gestureOptions, &options] {
        std::vector<GestureOption> gestures;
        std::map<const CLI::Option*, std::size_t> taken;
        for (const CLI::Option* option : panel->parse_order()) {
            if (gestureOptions.contains(option))
                gestures.push_back({option->get_name(), option->results()[taken[option]++]});
        }
        drawPanel(options, gestures);
    });
}

void addAboutCommand(CLI::App& app, JobOptions& options) {
    CLI::App* about =
        app.add_subcommand("about", "Saves a plug-in's About box")->callback([&] { drawAboutBox(options); });
    addPluginName(*about, options);
    about->add_option("-o,--output", options.output, "A .png or .bmp file")->type_name("OUT")->required();
}

int report(std::string message, int exitCode) {
    std::replace(message.begin(), message.end(), '\n', ' ');
    std::fprintf(stderr, "qhost: %s\n", message.c_str());
    return exitCode;
}

int run(int argc, char** argv) {
    CLI::App app("A stand-in host for the Quorvalen plug-ins.", "qhost");
    JobOptions options;
    app.add_subcommand("list", "Lists the plug-ins: name, category, out flags")->callback(listPlugins);
    addPluginName(
        *app.add_subcommand("params", "Lists a plug-in's parameters")->callback([&] { listParams(options.plugin); }),
        options);
    CLI::App* render =
        app.add_subcommand("render", "Renders frames into picture files")->callback([&] { renderFrames(options); });
    addJobOptions(*render, options);
    render->footer(arbitraryDataHelp);
    addPanelCommand(app, options);
    addAboutCommand(app, options);
    app.require_subcommand(1);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) return app.exit(error);
        if (app.get_subcommands().empty() && argc > 1 && argv[1][0] != '-') {
            std::string commands;
            for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; }))
                commands += (commands.empty() ? "" : ", ") + command->get_name();
            throw BadInput("there is no command '" + std::string(argv[1]) + "': give one of " + commands +
                           "; see `qhost --help`");
        }
        throw BadInput(error.what() + std::string("; see `qhost --help` and `qhost COMMAND --help`"));
    }
    return 0;
}

/// The exit code.
int runAndReport(int argc, char** argv) {
    try {
        HostMemory::get().policy.reuseBlocks = true;
        const int exitCode = run(argc, argv);
        flushOutput();
        return exitCode;
    } catch (const Interrupted& stop) {
        return report(stop.what(), 128 + stop.signal);
    } catch (const BadInput& error) {
        return report(error.what(), 2);
    } catch (const std::bad_alloc&) {
        // Only where nothing nearer could say what the memory was for; this text needs none.
        std::fputs("qhost: out of memory\n", stderr);
        return 1;
    } catch (const std::exception& error) {
        return report(error.what(), 1);
    }
}

}  // namespace
}  // namespace qv::standin

int main(int argc, char** argv) {
    using namespace qv;
    platform::catchInterruptions();
    const int exitCode = standin::runAndReport(argc, argv);
    // Also when the work was done, or failed, before it looked: the signal's sender asked for this end.
    if (const int signal = platform::interruption()) platform::endAsInterrupted(signal);
    return exitCode;
}
