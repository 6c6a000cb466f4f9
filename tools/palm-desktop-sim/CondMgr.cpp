// The simulated condmgr.dll: conduit registrations, one field a line.
#include <type_traits>

#include "SimCall.h"
#include "hotsync/PalmDesktopApi.h"

using namespace palmsim;
namespace api = lockwell::palm;

namespace {

// Scans every registration row, reading conduits.txt afresh. A creator counts as registered if it
// has any field row, and CmInstallCreator always gives it a "Type" row.
bool Registered(const SimState& state, const std::string& creator) {
  for (const auto& r : state.Registrations()) {
    if (r.creator == creator) return true;
  }
  return false;
}

// Sets one field of a registered creator.
int32_t SetField(SimState& state, const char* creator, const std::string& field, const std::string& value) {
  // The null check must come before Registered, which turns creator into a std::string; building
  // one from a null pointer is undefined.
  if (creator == nullptr) return kErrBadArgument;
  // Fields can only be set on creators installed earlier; otherwise nothing is written.
  if (!Registered(state, creator)) return kErrNoSuchCreator;
  std::vector<Registration> all = state.Registrations();
  // Every row with this creator and field is overwritten, and one is appended only when none
  // exists. Setting "Name" twice through here therefore leaves one "Name" row holding the second
  // value.
  bool replaced = false;
  for (auto& r : all) {
    if (r.creator == creator && r.field == field) {
      r.value = value;
      replaced = true;
    }
  }
  if (!replaced) all.push_back({creator, field, value});
  // The whole table is rewritten, and a failed write is reported as kErrNoState.
  return state.SetRegistrations(all) ? 0 : kErrNoState;
}

}  // namespace

// Drops every row of the creator, "Type" included, so it can be installed again afterwards.
PALMSIM_EXPORT int32_t CmRemoveConduitByCreatorID(const char* creatorId) {
  return RunCall("CmRemoveConduitByCreatorID", {Text(creatorId)}, [&](SimState& state) {
    if (creatorId == nullptr) return kErrBadArgument;
    std::vector<Registration> kept;
    for (const auto& r : state.Registrations()) {
      if (r.creator != creatorId) kept.push_back(r);
    }
    // Equal sizes mean no row matched; the second Registrations() call reads the file again.
    if (kept.size() == state.Registrations().size()) return kErrNoSuchCreator;
    return state.SetRegistrations(kept) ? 0 : kErrNoState;
  });
}

// Refuses any creator that already has a row. Otherwise it records the conduit type as one "Type"
// row in decimal.
PALMSIM_EXPORT int32_t CmInstallCreator(const char* creatorId, int32_t conduitType) {
  return RunCall("CmInstallCreator", {Text(creatorId), std::to_string(conduitType)}, [&](SimState& state) {
    if (creatorId == nullptr) return kErrBadArgument;
    if (Registered(state, creatorId)) return kErrCreatorInUse;
    std::vector<Registration> all = state.Registrations();
    all.push_back({creatorId, "Type", std::to_string(conduitType)});
    return state.SetRegistrations(all) ? 0 : kErrNoState;
  });
}

// Each expansion defines one exported function that logs the creator and text, rejects a null
// text, and stores the text in the named field through SetField. The static_assert stops
// compilation if the signature drifts from the API's text-setter type.
#define PALMSIM_TEXT_FIELD(function, field)                                                 \
  PALMSIM_EXPORT int32_t function(const char* creatorId, const char* text) {                \
    return RunCall(#function, {Text(creatorId), Text(text)}, [&](SimState& state) {         \
      return text == nullptr ? kErrBadArgument : SetField(state, creatorId, (field), text); \
    });                                                                                     \
  }                                                                                         \
  static_assert(std::is_same_v<decltype(&(function)), api::CmSetCreatorTextFn>);

// The number is stored in decimal. A null creator is rejected inside SetField, after the call has
// been logged as "(null)".
#define PALMSIM_NUMBER_FIELD(function, field)                                                   \
  PALMSIM_EXPORT int32_t function(const char* creatorId, uint32_t number) {                     \
    return RunCall(#function, {Text(creatorId), std::to_string(number)}, [&](SimState& state) { \
      return SetField(state, creatorId, (field), std::to_string(number));                       \
    });                                                                                         \
  }                                                                                             \
  static_assert(std::is_same_v<decltype(&(function)), api::CmSetCreatorNumberFn>);

// Each setter writes its own field row; the field name given here is the name that
// CmGetCreatorName and show read back.
PALMSIM_TEXT_FIELD(CmSetCreatorName, "Name")
PALMSIM_TEXT_FIELD(CmSetCreatorDirectory, "Directory")
PALMSIM_TEXT_FIELD(CmSetCreatorFile, "File")
PALMSIM_TEXT_FIELD(CmSetCreatorRemote, "Remote")
PALMSIM_TEXT_FIELD(CmSetCreatorModule, "Module")
PALMSIM_TEXT_FIELD(CmSetCreatorInfo, "Info")
PALMSIM_NUMBER_FIELD(CmSetCreatorPriority, "Priority")
PALMSIM_NUMBER_FIELD(CmSetCreatorIntegrate, "Integrate")

PALMSIM_EXPORT int32_t CmSetCreatorValueDword(const char* creatorId, const char* valueName, uint32_t value) {
  // The field is named "Value " plus valueName, so valueName "Flags" with value 3 stores the row
  // creator, "Value Flags", "3".
  return RunCall("CmSetCreatorValueDword", {Text(creatorId), Text(valueName), std::to_string(value)},
                 [&](SimState& state) {
                   if (valueName == nullptr) return kErrBadArgument;
                   return SetField(state, creatorId, std::string("Value ") + valueName,
                                   std::to_string(value));
                 });
}

// The "Name" field of a registered creator (the conduit's file).
PALMSIM_EXPORT int32_t CmGetCreatorName(const char* creatorId, char* buffer, int32_t* size) {
  // A null size is logged as 0, because the arguments are built before the body checks for null.
  return RunCall("CmGetCreatorName", {Text(creatorId), std::to_string(size ? *size : 0)},
                 [&](SimState& state) {
                   if (creatorId == nullptr || buffer == nullptr || size == nullptr) return kErrBadArgument;
                   if (!Registered(state, creatorId)) return kErrNoSuchCreator;
                   std::string name;
                   for (const auto& r : state.Registrations()) {
                     // If several "Name" rows exist the last one wins. A creator with no name
                     // yields an empty string, which still needs 1 byte.
                     if (r.creator == creatorId && r.field == "Name") name = r.value;
                   }
                   // With name "abc" and *size 3, CopyOut sets *size to 4 and returns 0, so the
                   // call fails with kErrBufferTooSmall and the caller can retry with 4.
                   return CopyOut(name, buffer, size) > 0 ? 0 : kErrBufferTooSmall;
                 });
}

// These four functions are not made by the macros, so their signatures are checked against the API
// types here.
static_assert(std::is_same_v<decltype(&CmGetCreatorName), api::CmGetCreatorNameFn>);
static_assert(std::is_same_v<decltype(&CmRemoveConduitByCreatorID), api::CmRemoveConduitByCreatorIDFn>);
static_assert(std::is_same_v<decltype(&CmInstallCreator), api::CmInstallCreatorFn>);
static_assert(std::is_same_v<decltype(&CmSetCreatorValueDword), api::CmSetCreatorValueDwordFn>);
