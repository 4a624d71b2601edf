// Mesa's off-screen OpenGL, loaded when the first surface is made: it takes longer to load than a frame to render.
#pragma once

namespace qv::platform {

/// Until this has returned true, no function of OSMesa, OpenGL or GLU may be called.
bool loadMesa();

}  // namespace qv::platform
