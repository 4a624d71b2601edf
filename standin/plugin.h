// One plug-in as the host has loaded it, from global setup to unloading.
#pragma once

#include <memory>
#include <vector>

#include "platform/host_window.h"
#include "platform/shared_library.h"
#include "standin/param_value.h"
#include "standin/pipl_reader.h"

namespace qv::standin {

class Instance;
class Plugin;

/// What an `EffectRef` of this host points at.
struct EffectOwner {
    Plugin* plugin;
    Instance* instance;  ///< null in the commands that concern no instance

    static EffectOwner& of(EffectRef effect) { return *static_cast<EffectOwner*>(effect); }
};

/// Every function throws `PluginError` when the plug-in answers with an error.
class Plugin {
public:
    /// Loads the file and has it set up and declare its parameters.
    explicit Plugin(Pipl pipl);
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;
    ~Plugin();

    const Pipl& pipl() const { return pipl_; }
    const std::string& name() const { return pipl_.name; }
    /// As declared; index 0 is the input layer.
    const std::vector<ParamDef>& params() const { return params_; }
    const CustomUiInfo& customUi() const { return customUi_; }
    /// The modal boxes it has shown since the last call. Each was closed at once.
    std::vector<platform::ShownBox> takeShownBoxes() { return mainWindow_->takeShownBoxes(); }

    /// An input record with all that does not depend on an instance.
    InData baseInData();
    /// Sends one command through `main`. `out` is filled whatever the answer.
    void send(Command command, InData in, OutData& out, ParamDef** params = nullptr, Frame* output = nullptr,
              void* extra = nullptr);
    /// The same for a command that needs nothing more.
    OutData send(Command command, void* extra = nullptr);

    // ---- Arbitrary data, which only the plug-in can handle

    struct DisposeValue {
        Plugin* plugin;
        void operator()(Handle value) const;
    };
    using ArbitraryValue = std::unique_ptr<void*, DisposeValue>;

    std::size_t flatSize();
    Bytes flatten(Handle value);
    ArbitraryValue unflatten(Bytes flat);
    ArbitraryValue interpolate(Handle from, Handle to, double fraction);

private:
    void setUp();
    void setDown() noexcept;
    ArbitraryValue make(ArbitraryRequest request);
    static HostError platformData(EffectRef effect, PlatformData what, void* result);

    Pipl pipl_;
    std::unique_ptr<platform::MainWindow> mainWindow_ = platform::MainWindow::create();
    platform::SharedLibrary library_;
    EntryPoint entry_;
    EffectOwner owner_{this, nullptr};
    Handle globalData_ = nullptr;
    std::vector<ParamDef> params_;
    CustomUiInfo customUi_{};
};

}  // namespace qv::standin
