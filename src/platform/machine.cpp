// The services in force for this run.
#include "platform/machine.h"

namespace platform {
Machine machine;
RunLandmarks runLandmarks;
bool (*spareTimeWork)() = nullptr;
}  // namespace platform
