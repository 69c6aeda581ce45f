/*
 * Supplies the system adapters by handing the sysfs network folder and the kernel route table to
 * KernelAdapters.
 */
#include "net/user_context.h"

namespace ludora {

std::optional<std::vector<NetAdapter>> SystemAdapters() {
    return KernelAdapters("/sys/class/net", "/proc/net/route");
}

}  // namespace ludora
