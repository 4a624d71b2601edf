// The root of the classes that are owned and deleted without knowing what they are.
#pragma once

namespace qv {

class Object {
public:
    virtual ~Object() = default;
};

/// For wherever a hook is required and there is nothing to do.
constexpr int emptyHook() { return 0; }

}  // namespace qv
