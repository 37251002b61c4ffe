#include "wall/optimizer.h"

namespace wall {

// No optimiser yet: every video is kept as imported.
void spawn_video_optimizer(const Env&, const std::string&, bool) {}

}  // namespace wall
