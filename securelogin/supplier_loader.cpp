// Loading a vendor's plug-in library, binding its functions and opening its
// session; unloading it again.
#include <cstring>
#include <string>
#include <type_traits>

#include "runtime/text_utils.h"
#include "securelogin/cvl_log.h"
#include "securelogin/cvl_paths.h"
#include "securelogin/supplier_policy_handle.h"

namespace {

void SetError(char* error, int errorSize, const char* text) {
  if (error != nullptr && errorSize > 0) SafeStrNCopy(error, text, static_cast<std::size_t>(errorSize));
}

}  // namespace

// Goes from ordinal to supplier id to vendor code to library path, then opens the library, binds
// it and opens the session. An unknown ordinal fails before anything is unloaded, so the earlier
// plug-in stays; a failure after that point leaves none loaded.
bool CSupplierPolicyHandle::SelectSupplier(int ordinal, const char* keyPassword, char* error, int errorSize) {
  const int id = GetSupplierId(ordinal);
  if (id < 1) {
    SetError(error, errorSize, "不能获取厂商的ID");
    return false;
  }
  // Two ordinals of one supplier share the open session; keyPassword is used only when a session
  // is opened.
  if (library_.IsOpen() && currentSupplier_ == id) return true;
  if (library_.IsOpen()) UnloadSupplier();

  // As large as the record's own field, so the code that forms the path is not cut.
  char vendor[sizeof(SSupplierRecord::VendorCode)] = {};
  std::string folder;
  std::string file;
  if (GetVendorCode(id, vendor, sizeof vendor) != 0 || !CvlPluginPath(baseFolder_, vendor, &folder, &file)) {
    SetError(error, errorSize, "不能获取厂商的应用ID");
    return false;
  }
  // By its absolute path only: the library search path never decides which
  // code runs with the customer's key password.
  if (!library_.Open(file)) {
    if (error != nullptr && errorSize > 0) {
      SafeFormat(error, static_cast<std::size_t>(errorSize), "[%s]不能获取厂商模块,可能没有安装", file.c_str());
    }
    CvlLog("[CVL]%s: %s", file.c_str(), library_.Error().c_str());
    return false;
  }
  plugin_.GetSupplierInfo = library_.Function<CvlGetSupplierInfoFn>("GetSupplierInfo");
  if (plugin_.GetSupplierInfo == nullptr) {
    SetError(error, errorSize, "加载接口<GetSupplierInfo>失败");
    Unload(false);
    return false;
  }
  char info[CVL_SUPPLIER_INFO_SIZE] = {};
  plugin_.GetSupplierInfo(info);
  if (!BindFunctions(error, errorSize)) {
    // ClearSession may already be bound when a later function is missing, so false is needed to
    // keep it from being called without a session.
    Unload(false);
    return false;
  }
  if (plugin_.InitializeSession(folder.c_str(), keyPassword != nullptr ? keyPassword : "", error, errorSize) == 0) {
    // The plug-in wrote this text itself; the last byte is set in case it filled the buffer
    // without a terminator.
    if (error != nullptr && errorSize > 0) error[errorSize - 1] = '\0';
    Unload(false);  // no session was opened: nothing to clear
    return false;
  }
  // Set last, so that currentSupplier_ names a supplier only once its session is open.
  currentSupplier_ = id;
  return true;
}

// Each slot's own type gives the type its function is cast to, so a name must be paired with the
// matching member. SelectSupplier unloads the library on false, which also clears the slots bound
// so far.
bool CSupplierPolicyHandle::BindFunctions(char* error, int errorSize) {
  bool bound = true;
  // Each in turn; the first missing one names itself and ends the binding.
  const auto bind = [&](auto* slot, const char* name, const char* errorText) {
    if (!bound) return;
    *slot = library_.Function<std::remove_pointer_t<decltype(slot)>>(name);
    if (*slot == nullptr) {
      SetError(error, errorSize, errorText);
      bound = false;
    }
  };
  bind(&plugin_.GetcustCertDetail, "GetcustCertDetail", "加载接口<GetcustCertDetail>失败");
  bind(&plugin_.CheckServiceCertValid, "CheckServiceCertValid", "加载接口<CheckServiceCertValid>失败");
  bind(&plugin_.InitializeSession, "InitializeSession", "加载接口<InitializeSession>失败");
  bind(&plugin_.ClearSession, "ClearSession", "加载接口<ClearSession>失败");
  bind(&plugin_.SignData, "SignData", "加载接口<SignData>失败");
  bind(&plugin_.VerifySignData, "VerifySignData", "加载接口<VerifySignData>失败");
  bind(&plugin_.Envelope, "Envelope", "加载接口<Envelope>失败");
  bind(&plugin_.DownLoadCertificate, "DownLoadCertificate", "加载接口<DownLoadCertificate>失败");
  bind(&plugin_.UpTransCertificate, "UpTransCertificate", "加载接口<UpTransCertificate>失败");
  return bound;
}

void CSupplierPolicyHandle::UnloadSupplier() { Unload(true); }

// The order matters: ClearSession is code inside the library and must run before Close, and the
// pointers are zeroed first so that none is left pointing into unloaded code. With nothing loaded,
// ClearSession is null and is passed over.
void CSupplierPolicyHandle::Unload(bool clearSession) {
  if (clearSession && plugin_.ClearSession != nullptr) plugin_.ClearSession();
  std::memset(&plugin_, 0, sizeof plugin_);
  library_.Close();
  currentSupplier_ = -1;
}
