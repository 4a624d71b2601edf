// What widgets tell, and the links that carry it. Either end of a link may be destroyed first.
#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "imaging/vector.h"
#include "viewer/palette.h"

namespace qv {

/// A plug-in's own widgets may add kinds from 300 on.
enum class UiEventKind {
    PointerMoved = 101,
    ButtonDown = 102,
    ButtonUp = 103,
    Pressed = 200,
    Changing = 201,
    Released = 202,
    ValueSet = 203,
};

/// Lives for one broadcast: listeners must not keep its address.
struct UiEvent {
    using Value = std::variant<std::monostate, int, float, Vec2, UiColour>;

    explicit UiEvent(UiEventKind eventKind, Value eventValue = {}, std::string_view eventName = {})
        : kind(eventKind), value(eventValue) {
        eventName.copy(name, sizeof name - 1);
    }

    UiEventKind kind;
    Value value;
    char name[16] = "";
};

class Listener;

class Subject {
public:
    Subject() = default;
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;
    virtual ~Subject();

    /// Tells the listeners in the order they connected. A disconnection or a nested broadcast ends it.
    void notify(const UiEvent& event);

private:
    friend class Listener;

    void addListener(Listener* listener) { listeners_.push_back(listener); }
    void removeListener(Listener* listener);

    std::vector<Listener*> listeners_;
    std::size_t next_ = 0;  // of the broadcast under way
};

class Listener {
public:
    Listener() = default;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    virtual ~Listener();

    virtual void notify(const UiEvent& event, Subject* subject) = 0;

    /// Both ignore null. Connecting twice makes one link.
    void connect(Subject* subject);
    void disconnect(Subject* subject);

private:
    std::vector<Subject*> subjects_;
};

}  // namespace qv
