#include <winsock2.h>
// iphlpapi.h needs winsock2.h first.
#include <iphlpapi.h>

#include <cstring>

#include "net/user_context.h"

namespace ludora {

std::optional<std::vector<NetAdapter>> SystemAdapters() {
    // Room for five adapter records, as the identifier has always been read: a machine with
    // more fails the query.
    std::vector<IP_ADAPTER_INFO> records(kMaxAdapters);
    ULONG size = static_cast<ULONG>(records.size() * sizeof(IP_ADAPTER_INFO));
    if (::GetAdaptersInfo(records.data(), &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::vector<NetAdapter> adapters;
    for (const IP_ADAPTER_INFO* info = records.data(); info != nullptr; info = info->Next) {
        if (info->AddressLength != 6) {
            continue;
        }
        NetAdapter adapter;
        adapter.name = info->AdapterName;
        std::memcpy(adapter.address.data(), info->Address, 6);
        const char* gateway = info->GatewayList.IpAddress.String;
        if (gateway[0] != '\0') {
            adapter.gateway = gateway;
        }
        adapters.push_back(adapter);
    }
    return adapters;
}

}  // namespace ludora
