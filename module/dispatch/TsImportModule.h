#pragma once
// The selector dispatcher: turns the host's selector numbers into calls on an
// importer class, creates and destroys the importer instances of per-file
// requests, and turns exceptions that escape a handler into alerts and
// result codes.
//
// The importer class derives from TsImportModule<Importer> and provides:
//   static int32_t Initialize(InitRecord*);
//   static int32_t Shutdown();
//   static int32_t DescribeFormat(Kiln::Module*, int32_t index, FormatRecord*);
//   static int32_t DescribePixelFormat(int32_t index, std::uint32_t* pixelFormat);
//   int32_t OpenFile(void* fileHandleVariable, OpenRecord*);
//   int32_t DescribeFile(FileDescriptionRecord*);
//   int32_t PreferredFrameSize(FrameSizeRecord*);
//   int32_t ReleaseFile();
//   int32_t CloseFile();
//   int32_t RenderByTime(RenderByTimeRecord*);
//   int32_t RenderIntoBuffer(RenderIntoBufferRecord*);
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <typeinfo>

#include "dispatch/AlertSuppression.h"
#include "dispatch/AlertTexts.h"
#include "dispatch/ResultCodes.h"
#include "kiln/Alerts.h"
#include "kiln/Module.h"
#include "platform/hostrecords/FileRecords.h"
#include "platform/hostrecords/FormatRecords.h"
#include "platform/hostrecords/InitRecord.h"
#include "platform/hostrecords/RenderRecords.h"
#include "platform/hostrecords/StdParms.h"

namespace ImporterVexel {

template <typename Importer>
class TsImportModule {
 public:
  TsImportModule() : stdParms(nullptr) {}
  virtual ~TsImportModule() {}
  virtual void SetStdParms(imStdParms* parms) { stdParms = parms; }

  static std::int32_t DispatchSelector(Kiln::Module* module, std::int32_t selector, imStdParms* stdParms,
                                       void* param1, void* param2);
  static Importer* CreateImportModule(imStdParms* stdParms);
  static std::int32_t CreateAndOpen(imStdParms* stdParms, void* param1, void* param2, Importer** slot);

 protected:
  imStdParms* stdParms;

 private:
  // Deletes the instance when the scope ends, unless it was kept: a new
  // instance that never reaches the host's record, or one being closed.
  struct OwnedInstance {
    Importer* instance;
    ~OwnedInstance() { delete instance; }
    Importer* Keep() {
      Importer* kept = instance;
      instance = nullptr;
      return kept;
    }
  };

  static std::int32_t Select(Kiln::Module* module, std::int32_t selector, imStdParms* stdParms, void* param1,
                             void* param2, std::int32_t& result, std::uintptr_t& alertValue);
};

template <typename Importer>
std::int32_t TsImportModule<Importer>::DispatchSelector(Kiln::Module* module, std::int32_t selector,
                                                        imStdParms* stdParms, void* param1, void* param2) {
  std::int32_t result = result::kUnsupported;
  std::uintptr_t alertValue = 0;
  try {
    Select(module, selector, stdParms, param1, param2, result, alertValue);
  } catch (const std::exception& e) {
    if (!suppressExceptionAlert &&
        Kiln::ThrowAfterUnhandledExceptionAlert(suppressExceptionAlert,
                                                alerts::ExceptionAlert(alertValue, selector, e.what()))) {
      throw;
    }
  } catch (...) {
    if (!suppressOtherAlert &&
        Kiln::ThrowAfterUnhandledExceptionAlert(suppressOtherAlert, alerts::OtherExceptionAlert(alertValue, selector))) {
      throw;
    }
  }
  return result;
}

template <typename Importer>
std::int32_t TsImportModule<Importer>::Select(Kiln::Module* module, std::int32_t selector, imStdParms* stdParms,
                                              void* param1, void* param2, std::int32_t& result,
                                              std::uintptr_t& alertValue) {
  auto instanceAt = [](const void* record, std::size_t offset) {
    Importer* instance;
    std::memcpy(&instance, static_cast<const std::uint8_t*>(record) + offset, sizeof instance);
    return instance;
  };
  // The request's instance, noted as the alert value; without one (or without
  // the record that holds it) the answer is 5.
  auto checked = [&](Importer* instance) {
    alertValue = reinterpret_cast<std::uintptr_t>(instance);
    if (!instance) result = result::kGeneralFailure;
    return instance;
  };
  auto inSlot = [&](const void* record, std::size_t offset) {
    return checked(record ? instanceAt(record, offset) : nullptr);
  };

  switch (selector) {
    case 0:
      result = Importer::Initialize(static_cast<InitRecord*>(param1));
      break;
    case 1:
      result = Importer::Shutdown();
      break;
    case 5: {
      auto* record = static_cast<RenderIntoBufferRecord*>(param2);
      if (Importer* instance = inSlot(record, offsetof(RenderIntoBufferRecord, privateData))) {
        result = instance->RenderIntoBuffer(record);
      }
      break;
    }
    case 8:
      if (Importer* instance = checked(static_cast<Importer*>(param2))) result = instance->ReleaseFile();
      break;
    case 9: {
      auto* instance = static_cast<Importer*>(param2);
      alertValue = reinterpret_cast<std::uintptr_t>(instance);
      if (!instance) break;
      // The host forgets the instance once it has sent close, so it goes
      // whatever close answers, and also when close throws.
      OwnedInstance closing{instance};
      result = instance->CloseFile();
      break;
    }
    case 14:
      result = Importer::DescribeFormat(module, static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(param1)),
                                        static_cast<FormatRecord*>(param2));
      break;
    case 25:
      result = result::kSuccess;
      break;
    case 27: {
      auto* record = static_cast<PixelFormatRecord*>(param2);
      if (!inSlot(record, offsetof(PixelFormatRecord, privateData))) break;
      result = Importer::DescribePixelFormat(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(param1)),
                                             &record->pixelFormat);
      break;
    }
    case 28:
      result = result::kFixedAnswer28;
      break;
    case 36:
      result = result::kFixedAnswer36;
      break;
    case 37: {
      auto* record = static_cast<FileDescriptionRecord*>(param2);
      if (!record) {
        result = result::kGeneralFailure;
        break;
      }
      if (Importer* instance = instanceAt(record, offsetof(FileDescriptionRecord, privateData))) {
        result = instance->DescribeFile(record);
        break;
      }
      OwnedInstance created{CreateImportModule(stdParms)};
      // Set only once describe file has answered: an exception there leaves
      // the result as it stood, as for open.
      result = created.instance ? created.instance->DescribeFile(record) : result::kNoInstance;
      Importer* kept = created.Keep();
      std::memcpy(reinterpret_cast<std::uint8_t*>(record) + offsetof(FileDescriptionRecord, privateData), &kept,
                  sizeof kept);
      break;
    }
    case 39: {
      auto* record = static_cast<OpenRecord*>(param2);
      if (!record) {
        result = result::kGeneralFailure;
        break;
      }
      if (Importer* instance = instanceAt(record, offsetof(OpenRecord, privateData))) {
        result = instance->OpenFile(param1, record);
        break;
      }
      Importer* slot = nullptr;
      result = CreateAndOpen(stdParms, param1, param2, &slot);
      std::memcpy(reinterpret_cast<std::uint8_t*>(record) + offsetof(OpenRecord, privateData), &slot, sizeof slot);
      break;
    }
    case 45: {
      auto* record = static_cast<FrameSizeRecord*>(param1);
      if (Importer* instance = inSlot(record, offsetof(FrameSizeRecord, privateData))) {
        result = instance->PreferredFrameSize(record);
      }
      break;
    }
    case 46:
    case 56: {
      void* first = nullptr;
      if (param1) std::memcpy(&first, param1, sizeof first);
      result = first ? result::kUnsupported : result::kGeneralFailure;
      break;
    }
    case 47: {
      auto* record = static_cast<RenderByTimeRecord*>(param2);
      if (Importer* instance = inSlot(record, offsetof(RenderByTimeRecord, privateData))) {
        result = instance->RenderByTime(record);
      }
      break;
    }
    default:
      result = result::kUnsupported;
      break;
  }
  return result;
}

template <typename Importer>
Importer* TsImportModule<Importer>::CreateImportModule(imStdParms* stdParms) {
  try {
    Importer* instance = new (std::nothrow) Importer();
    if (instance) instance->SetStdParms(stdParms);
    return instance;
  } catch (const std::exception& e) {
    if (suppressCreateAlert) return nullptr;
    if (Kiln::ThrowAfterUnhandledExceptionAlert(suppressCreateAlert,
                                                alerts::CreationAlert(typeid(Importer).name(), e.what()))) {
      throw;
    }
    return nullptr;
  }
}

template <typename Importer>
std::int32_t TsImportModule<Importer>::CreateAndOpen(imStdParms* stdParms, void* param1, void* param2,
                                                     Importer** slot) {
  OwnedInstance created{CreateImportModule(stdParms)};
  *slot = created.instance;
  if (!created.instance) return result::kNoInstance;
  const std::int32_t opened = created.instance->OpenFile(param1, static_cast<OpenRecord*>(param2));
  if (opened == result::kSuccess) {
    created.Keep();
    return result::kSuccess;
  }
  *slot = nullptr;  // the guard deletes the instance
  return opened;
}

}  // namespace ImporterVexel
