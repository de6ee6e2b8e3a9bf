/*
 * Lists the machine's network adapters with their type, hardware address, state and IPv4
 * addresses. Each listing loads the IP helper library, fetches the adapter list into one buffer,
 * and walks it while asking for each adapter's state separately. Entries are copied out of the
 * buffer, so nothing in the result depends on the library once it is unloaded.
 */
#include "runtime/platform/netif.h"

#include <cstring>
#include <vector>

#include "runtime/platform/windows/win_api.h"

#include <iphlpapi.h>

namespace qz::platform {

namespace {

// The IP helper library, loaded for one listing and unloaded after it, so
// that a program that never asks does not carry it.
class IpHelper {
 public:
  using AdaptersInfoFn = DWORD(WINAPI*)(PIP_ADAPTER_INFO, PULONG);
  using IfEntryFn = DWORD(WINAPI*)(PMIB_IFROW);

  // If the library or a function is not found, the pointers stay null; Usable must be checked
  // before the other calls.
  IpHelper() : module_(LoadLibraryExA("iphlpapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    if (module_ == nullptr) return;
    adapters_ = reinterpret_cast<AdaptersInfoFn>(reinterpret_cast<void*>(GetProcAddress(module_, "GetAdaptersInfo")));
    ifEntry_ = reinterpret_cast<IfEntryFn>(reinterpret_cast<void*>(GetProcAddress(module_, "GetIfEntry")));
  }
  ~IpHelper() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  // A copy would unload the same module twice.
  IpHelper(const IpHelper&) = delete;
  IpHelper& operator=(const IpHelper&) = delete;

  bool Usable() const { return adapters_ != nullptr && ifEntry_ != nullptr; }

  // The adapter list, asked first into a small buffer and again with the
  // size the library wants when that is too small.
  bool Adapters(std::vector<unsigned char>* buffer) const {
    ULONG size = 648;
    // The call stores the wanted size in size for the next pass. The list can grow in between,
    // hence more than one retry, but a bounded number.
    for (int attempt = 0; attempt < 4; ++attempt) {
      buffer->assign(size, 0);
      const DWORD rc = adapters_(reinterpret_cast<PIP_ADAPTER_INFO>(buffer->data()), &size);
      if (rc == ERROR_SUCCESS) return true;
      // Having no adapters is a success, told to the caller by an empty buffer.
      if (rc == ERROR_NO_DATA) {
        buffer->clear();
        return true;
      }
      if (rc != ERROR_BUFFER_OVERFLOW) return false;
    }
    return false;
  }

  bool Interface(DWORD index, MIB_IFROW* row) const {
    std::memset(row, 0, sizeof *row);
    // The index is the input that selects the interface; the call fills in the rest.
    row->dwIndex = index;
    return ifEntry_(row) == NO_ERROR;
  }

 private:
  HMODULE module_;
  AdaptersInfoFn adapters_ = nullptr;
  IfEntryFn ifEntry_ = nullptr;
};

}  // namespace

bool NetifList(std::vector<NetifEntry>* out) {
  if (out == nullptr) return false;
  out->clear();
  IpHelper helper;
  std::vector<unsigned char> buffer;
  if (!helper.Usable() || !helper.Adapters(&buffer)) return false;
  if (buffer.empty()) return true;
  for (auto* adapter = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data()); adapter != nullptr;
       adapter = adapter->Next) {
    NetifEntry entry;
    entry.name = adapter->AdapterName;
    entry.ethernet = adapter->Type == MIB_IF_TYPE_ETHERNET;
    entry.loopback = adapter->Type == MIB_IF_TYPE_LOOPBACK;
    if (adapter->AddressLength == 6) {
      std::memcpy(entry.mac, adapter->Address, 6);
      // An address of all zeros does not count as a hardware address.
      for (unsigned char byte : entry.mac) entry.has_mac = entry.has_mac || byte != 0;
    }
    MIB_IFROW row;
    // When the state cannot be read, the adapter is still listed, with up and running left at
    // their initial values.
    if (helper.Interface(adapter->Index, &row)) {
      entry.up = row.dwAdminStatus == MIB_IF_ADMIN_STATUS_UP;
      entry.running = row.dwOperStatus == MIB_IF_OPER_STATUS_OPERATIONAL;
    }
    for (const IP_ADDR_STRING* ip = &adapter->IpAddressList; ip != nullptr; ip = ip->Next) {
      const std::string dotted(ip->IpAddress.String, strnlen(ip->IpAddress.String, sizeof ip->IpAddress.String));
      if (!dotted.empty() && dotted != "0.0.0.0") entry.ipv4.push_back(dotted);
    }
    out->push_back(std::move(entry));
  }
  return true;
}

}  // namespace qz::platform
