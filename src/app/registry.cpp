#include "app/registry.h"

namespace ludora {

std::unique_ptr<RegistryKey> OpenRegistryKey(RegistryHive, std::u16string_view, bool) {
    return nullptr;
}

}  // namespace ludora
