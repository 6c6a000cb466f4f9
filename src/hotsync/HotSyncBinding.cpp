/*
 * Loads the handheld sync libraries of the installed desktop software at run time and calls their
 * functions through pointers looked up by name. One process-wide instance holds four library
 * slots. Each Load method returns at once when its slot is loaded; otherwise it fills a local
 * struct and moves that struct into the slot only after every required function was found, so a
 * failed load leaves the slot empty and a later call tries again. The user-data library is loaded
 * first, because its root directory tells where the other libraries are searched; the public
 * methods load what they need on first use.
 */
#include "hotsync/HotSyncBinding.h"

#include <cstring>

#include "hotsync/ProductVersion.h"

namespace lockwell {

namespace {

// The buffers and size variables handed to the user-data library.
constexpr int32_t kBufferSize = 2048;
// The largest buffer a conduit's file name gets.
constexpr int32_t kLongestConduitName = 65536;

// Example: "/opt/sync" becomes "/opt/sync/"; a folder already ending in '/' is kept.
std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder;
}

template <typename Fn>
bool Find(const DynamicLibrary& library, const char* name, Fn& function) {
  // The symbol's address is cast to the exact pointer type the caller declared, so that type must
  // match the library's function.
  function = reinterpret_cast<Fn>(library.Symbol(name));
  return function != nullptr;
}

// Calls one of the user-data library's text functions.  The buffer is ended
// by force: a library that fills it to the last byte must not make us read
// past it.
template <typename Call>
bool ReadText(Call call, std::string& text) {
  char buffer[kBufferSize] = {};
  int32_t size = kBufferSize;
  // A result of zero or less counts as failure; `size` goes in as the buffer's size, and the value
  // it comes back with is not used.
  if (call(buffer, &size) <= 0) return false;
  buffer[kBufferSize - 1] = '\0';
  text.assign(buffer, std::strlen(buffer));
  return true;
}

// Example: ("CmSetCreatorFile", -5) gives "CmSetCreatorFile failed (-5)." followed by the
// installation hint.
std::string FailureText(const char* function, int32_t result) {
  return std::string(function) + " failed (" + std::to_string(result) +
         ").  You may have Palm Desktop installed incorrectly.";
}

}  // namespace

HotSyncBinding& HotSyncBinding::Instance() {
  // Never destroyed: a library once loaded stays loaded until the process ends.
  static HotSyncBinding* binding = new HotSyncBinding;
  return *binding;
}

void HotSyncBinding::SetBootstrapDirectory(std::string_view folder) {
  // Stored with a trailing '/' so file names can be appended directly.
  bootstrapDirectory_ = WithSeparator(std::string(folder));
}

bool HotSyncBinding::LoadUserData() {
  // Loaded once; later calls return at once without searching the folders again.
  if (userData_.library.IsLoaded()) return true;

  DynamicLibrary first;
  // The bootstrap copy is needed to ask for the HotSync root; without it nothing else can be
  // loaded.
  if (!first.Load(bootstrapDirectory_ + palm::kUserDataLibrary)) return false;
  palm::UmGetRootDirectoryFn getRoot = nullptr;
  if (!Find(first, "UmGetRootDirectory", getRoot)) return false;
  std::string root;
  if (!ReadText([&](char* buffer, int32_t* size) { return getRoot(buffer, size); }, root)) return false;
  hotSyncRoot_ = WithSeparator(root);

  // The copy in the HotSync root belongs to the installed Palm Desktop and
  // takes over when it loads; `first` is released on return either way.
  DynamicLibrary second;
  // The root's copy is preferred; when it cannot load, the bootstrap copy serves for the rest.
  DynamicLibrary& inUse = second.Load(hotSyncRoot_ + palm::kUserDataLibrary) ? second : first;

  UserData found;
  Find(inUse, "UmGetRootDirectory", found.getRootDirectory);  // not required here
  // All four user functions are required; a missing one leaves userData_ unloaded.
  if (!Find(inUse, "UmGetUserCount", found.getUserCount) ||
      !Find(inUse, "UmGetUserDirectory", found.getUserDirectory) ||
      !Find(inUse, "UmGetUserID", found.getUserId) || !Find(inUse, "UmGetUserName", found.getUserName)) {
    return false;
  }
  // The library moves into the struct together with the function pointers taken from it, keeping
  // them valid while it stays loaded.
  found.library = std::move(inUse);
  userData_ = std::move(found);
  return true;
}

bool HotSyncBinding::LoadFromRootOrBootstrap(const char* fileName, DynamicLibrary& library) const {
  // The HotSync root is tried before the bootstrap directory, so hotSyncRoot_ must already be set
  // by LoadUserData.
  return library.Load(hotSyncRoot_ + fileName) || library.Load(bootstrapDirectory_ + fileName);
}

bool HotSyncBinding::LoadHotSyncStatus() {
  if (hotSyncStatus_.library.IsLoaded()) return true;
  // LoadUserData comes first because it sets the root this search uses.
  if (!LoadUserData()) return false;
  HotSyncStatus found;
  if (!LoadFromRootOrBootstrap(palm::kHotSyncStatusLibrary, found.library)) return false;
  const DynamicLibrary& lib = found.library;
  if (!Find(lib, "HsCheckApiStatus", found.checkApiStatus) ||
      !Find(lib, "HsSetAppStatus", found.setAppStatus)) {
    return false;
  }
  hotSyncStatus_ = std::move(found);
  return true;
}

bool HotSyncBinding::LoadConduitManager() {
  if (conduitManager_.library.IsLoaded()) return true;
  if (!LoadUserData()) return false;
  ConduitManager found;
  if (!LoadFromRootOrBootstrap(palm::kConduitManagerLibrary, found.library)) return false;
  const DynamicLibrary& lib = found.library;
  if (!Find(lib, "CmRemoveConduitByCreatorID", found.removeConduitByCreatorId) ||
      !Find(lib, "CmInstallCreator", found.installCreator) ||
      !Find(lib, "CmSetCreatorName", found.setCreatorName) ||
      !Find(lib, "CmSetCreatorDirectory", found.setCreatorDirectory) ||
      !Find(lib, "CmSetCreatorFile", found.setCreatorFile) ||
      !Find(lib, "CmSetCreatorRemote", found.setCreatorRemote) ||
      !Find(lib, "CmSetCreatorModule", found.setCreatorModule) ||
      !Find(lib, "CmSetCreatorPriority", found.setCreatorPriority) ||
      !Find(lib, "CmSetCreatorInfo", found.setCreatorInfo) ||
      !Find(lib, "CmSetCreatorIntegrate", found.setCreatorIntegrate) ||
      !Find(lib, "CmSetCreatorValueDword", found.setCreatorValueDword)) {
    return false;
  }
  // Optional: when it is absent, ReadRegisteredConduit reports kCannotReadBack instead of the
  // whole load failing.
  Find(lib, "CmGetCreatorName", found.getCreatorName);  // not required here
  conduitManager_ = std::move(found);
  return true;
}

bool HotSyncBinding::LoadInstallAide() {
  if (installAide_.library.IsLoaded()) return true;
  if (!LoadUserData()) return false;
  InstallAide found;
  if (!LoadFromRootOrBootstrap(palm::kInstallAideLibrary, found.library)) return false;
  if (!Find(found.library, "PltInstallFile", found.installFile)) return false;
  installAide_ = std::move(found);
  return true;
}

void HotSyncBinding::ListHotSyncUsers(HotSyncUserMap& users) {
  users.clear();
  // Without the optional root-directory function, the map stays empty.
  if (!LoadUserData() || userData_.getRootDirectory == nullptr) return;
  std::string root;
  if (!ReadText([&](char* buffer, int32_t* size) { return userData_.getRootDirectory(buffer, size); }, root))
    return;
  root = WithSeparator(root);
  // Users are visited by index; a user whose name or directory cannot be read is skipped, and two
  // users with the same name leave the later directory in the map.
  const int16_t count = static_cast<int16_t>(userData_.getUserCount());
  for (int16_t index = 0; index < count; ++index) {
    uint32_t userId = 0;
    userData_.getUserId(index, &userId);
    std::string name, directory;
    if (!ReadText([&](char* buffer, int32_t* size) { return userData_.getUserName(userId, buffer, size); },
                  name)) {
      continue;
    }
    if (!ReadText(
            [&](char* buffer, int32_t* size) { return userData_.getUserDirectory(userId, buffer, size); },
            directory)) {
      continue;
    }
    // Example: root "/sync/" and directory "user1" map the user's name to "/sync/user1".
    users[name] = root + directory;
  }
}

bool HotSyncBinding::IsHotSyncRunning() {
  // A zero from the check counts as running; a library that cannot load counts as not running.
  return LoadHotSyncStatus() && hotSyncStatus_.checkApiStatus() == 0;
}

bool HotSyncBinding::CloseHotSync() { return LoadHotSyncStatus() && hotSyncStatus_.setAppStatus(0, 0) == 0; }

bool HotSyncBinding::StartHotSync() { return LoadHotSyncStatus() && hotSyncStatus_.setAppStatus(1, 0) == 0; }

bool HotSyncBinding::RemoveConduit() {
  if (!LoadConduitManager()) return false;
  // The manager's result is not examined; true means only that the manager loaded.
  conduitManager_.removeConduitByCreatorId(kCreatorId);
  return true;
}

HotSyncBinding::ConduitQuery HotSyncBinding::ReadRegisteredConduit(std::string& conduitPath,
                                                                   int32_t& result) {
  if (!LoadConduitManager()) return ConduitQuery::kNoConduitManager;
  if (conduitManager_.getCreatorName == nullptr) return ConduitQuery::kCannotReadBack;
  std::string buffer(kBufferSize, '\0');
  int32_t size = kBufferSize;
  result = conduitManager_.getCreatorName(kCreatorId, buffer.data(), &size);
  // A longer name is asked for once more, in a buffer of the size the
  // manager asked for (within reason).
  if (result != 0 && size > kBufferSize && size <= kLongestConduitName) {
    buffer.assign(static_cast<size_t>(size), '\0');
    result = conduitManager_.getCreatorName(kCreatorId, buffer.data(), &size);
  }
  if (result != 0) return ConduitQuery::kFailed;
  // Ended by force, as the user-data texts are.
  buffer.back() = '\0';
  // c_str stops at the first NUL, so the path holds only what the manager wrote before it.
  conduitPath.assign(buffer.c_str());
  return ConduitQuery::kRead;
}

bool HotSyncBinding::InstallConduit(std::string_view conduitPath, std::string& errorText) {
  if (!LoadConduitManager()) {
    errorText = "Unable to load condmgr.dll.  You may have Palm Desktop installed incorrectly.";
    return false;
  }
  const ConduitManager& cm = conduitManager_;
  const std::string path(conduitPath);
  const std::string info = "Lockwell " + ProductVersion{}.Text() + " Conduit";
  // The registration, in order, stopping at the first call that fails; the
  // steps already done are not undone.
  int32_t result = 0;
  const char* failed = nullptr;
  // Keeps the first failing function and its result; the && chain below stops there, so later
  // steps are never called.
  auto run = [&](const char* function, int32_t callResult) {
    if (callResult != 0) {
      result = callResult;
      failed = function;
    }
    return callResult == 0;
  };
  bool ok = run("CmInstallCreator", cm.installCreator(kCreatorId, 1)) &&
            run("CmSetCreatorName", cm.setCreatorName(kCreatorId, path.c_str())) &&
            run("CmSetCreatorDirectory", cm.setCreatorDirectory(kCreatorId, "lockwell")) &&
            run("CmSetCreatorFile", cm.setCreatorFile(kCreatorId, "lockwell.lwdb")) &&
            run("CmSetCreatorRemote", cm.setCreatorRemote(kCreatorId, "Lockwell Database")) &&
            run("CmSetCreatorModule", cm.setCreatorModule(kCreatorId, "Lockwell")) &&
            run("CmSetCreatorPriority", cm.setCreatorPriority(kCreatorId, 2)) &&
            run("CmSetCreatorInfo", cm.setCreatorInfo(kCreatorId, info.c_str())) &&
            run("CmSetCreatorIntegrate", cm.setCreatorIntegrate(kCreatorId, 0));
  if (!ok) errorText = FailureText(failed, result);
  return ok;
}

bool HotSyncBinding::QueueHandheldInstall(std::string_view userName, std::string_view filePath) {
  if (!LoadInstallAide()) return false;
  // The views are copied into strings so the library gets NUL-ended text; a zero result means the
  // file was queued.
  return installAide_.installFile(std::string(userName).c_str(), std::string(filePath).c_str()) == 0;
}

}  // namespace lockwell
