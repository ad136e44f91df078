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
#include "kiln/Alerts.h"
#include "kiln/Module.h"
#include "platform/ResultCodes.h"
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
  // The first open or describe file of a file: a new instance and its first
  // request. The slot receives the instance if it stays, else null.
  static std::int32_t CreateAndOpen(imStdParms* stdParms, void* param1, void* param2, Importer** slot);
  static std::int32_t CreateAndDescribe(imStdParms* stdParms, void* param2, Importer** slot);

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

  // Whether a new instance stays after its first request failed.
  enum class Stays { onlyOnSuccess, whateverItAnswers };

  // `alertValue` is the number an alert prints after "0x": the request's
  // instance once a per-file family has found it, else 0.
  static std::int32_t Select(Kiln::Module* module, std::int32_t selector, imStdParms* stdParms, void* param1,
                             void* param2, std::uintptr_t& alertValue);

  // The host keeps a file's instance in the private-data slot of its records.
  template <typename Record>
  static Importer* InstanceIn(const Record* record) {
    return record ? static_cast<Importer*>(record->privateData) : nullptr;
  }
  // The request's instance, which an alert names.
  static Importer* Noted(Importer* instance, std::uintptr_t& alertValue) {
    alertValue = reinterpret_cast<std::uintptr_t>(instance);
    return instance;
  }
  // Module-wide describe requests carry their format index in the low 32 bits.
  static std::int32_t IndexIn(void* param) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(param));
  }

  // Per-file, on the instance the request carries: 5 without one.
  template <typename... Params, typename... Args>
  static std::int32_t OnInstance(Importer* instance, std::uintptr_t& alertValue,
                                 std::int32_t (Importer::*handler)(Params...), Args... args) {
    return Noted(instance, alertValue) ? (instance->*handler)(args...) : result::kGeneralFailure;
  }
  template <typename Record>
  static std::int32_t OnSlot(Record* record, std::uintptr_t& alertValue, std::int32_t (Importer::*handler)(Record*)) {
    return OnInstance(InstanceIn(record), alertValue, handler, record);
  }
  // Describe pixel format is a static handler, but asked per file.
  static std::int32_t PixelFormatOf(PixelFormatRecord* record, std::int32_t index, std::uintptr_t& alertValue) {
    if (!Noted(InstanceIn(record), alertValue)) return result::kGeneralFailure;
    return Importer::DescribePixelFormat(index, &record->pixelFormat);
  }
  // The host forgets the instance once it has sent close, so it goes whatever
  // close answers, and also when close throws. 3 without one.
  static std::int32_t Close(Importer* instance, std::uintptr_t& alertValue) {
    if (!Noted(instance, alertValue)) return result::kUnsupported;
    OwnedInstance closing{instance};
    return instance->CloseFile();
  }

  // Per-file, creating: the handler runs on the instance in the record's slot,
  // or, with the slot empty, `create` makes the instance and its first request
  // and the slot then holds what it left. 5 without a record.
  template <typename Record, typename... Params, typename Create, typename... Args>
  static std::int32_t InSlotOrNew(Record* record, std::int32_t (Importer::*handler)(Params...), Create create,
                                  imStdParms* stdParms, Args... args) {
    if (!record) return result::kGeneralFailure;
    if (Importer* instance = InstanceIn(record)) return (instance->*handler)(args..., record);
    Importer* created = nullptr;
    const std::int32_t answer = create(stdParms, args..., record, &created);
    record->privateData = created;
    return answer;
  }
  // The one creation path. An exception in the first request takes the new
  // instance with it before the slot is written.
  template <typename... Params, typename... Args>
  static std::int32_t CreateAndRun(imStdParms* stdParms, Importer** slot, Stays stays,
                                   std::int32_t (Importer::*first)(Params...), Args... args) {
    *slot = nullptr;
    OwnedInstance created{CreateImportModule(stdParms)};
    if (!created.instance) return result::kNoInstance;
    const std::int32_t answer = (created.instance->*first)(args...);
    if (answer == result::kSuccess || stays == Stays::whateverItAnswers) *slot = created.Keep();
    return answer;
  }

  // Selectors 46 and 56 only test the first pointer of their record, which
  // need not be aligned.
  static bool FirstPointerSet(const void* record) {
    void* first = nullptr;
    if (record) std::memcpy(&first, record, sizeof first);
    return first != nullptr;
  }
};

template <typename Importer>
std::int32_t TsImportModule<Importer>::DispatchSelector(Kiln::Module* module, std::int32_t selector,
                                                        imStdParms* stdParms, void* param1, void* param2) {
  std::uintptr_t alertValue = 0;
  try {
    return Select(module, selector, stdParms, param1, param2, alertValue);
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
  // No handler answered before the exception.
  return result::kUnsupported;
}

// What each selector does. Module-wide requests go straight to the importer's
// static handlers; per-file ones go to the family that finds their instance.
// Every selector not listed answers 3 and calls nothing.
template <typename Importer>
std::int32_t TsImportModule<Importer>::Select(Kiln::Module* module, std::int32_t selector, imStdParms* stdParms,
                                              void* param1, void* param2, std::uintptr_t& alertValue) {
  // clang-format off
  switch (selector) {
    case 0:  return Importer::Initialize(static_cast<InitRecord*>(param1));
    case 1:  return Importer::Shutdown();
    case 5:  return OnSlot(static_cast<RenderIntoBufferRecord*>(param2), alertValue, &Importer::RenderIntoBuffer);
    case 8:  return OnInstance(static_cast<Importer*>(param2), alertValue, &Importer::ReleaseFile);
    case 9:  return Close(static_cast<Importer*>(param2), alertValue);
    case 14: return Importer::DescribeFormat(module, IndexIn(param1), static_cast<FormatRecord*>(param2));
    case 25: return result::kSuccess;
    case 27: return PixelFormatOf(static_cast<PixelFormatRecord*>(param2), IndexIn(param1), alertValue);
    case 28: return result::kFixedAnswer28;
    case 36: return result::kFixedAnswer36;
    case 37: return InSlotOrNew(static_cast<FileDescriptionRecord*>(param2), &Importer::DescribeFile,
                                &CreateAndDescribe, stdParms);
    case 39: return InSlotOrNew(static_cast<OpenRecord*>(param2), &Importer::OpenFile, &CreateAndOpen, stdParms,
                                param1);
    case 45: return OnSlot(static_cast<FrameSizeRecord*>(param1), alertValue, &Importer::PreferredFrameSize);
    case 46: return FirstPointerSet(param1) ? result::kUnsupported : result::kGeneralFailure;
    case 47: return OnSlot(static_cast<RenderByTimeRecord*>(param2), alertValue, &Importer::RenderByTime);
    case 56: return FirstPointerSet(param1) ? result::kUnsupported : result::kGeneralFailure;
    default: return result::kUnsupported;
  }
  // clang-format on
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

// A file that fails to open is not the host's to close.
template <typename Importer>
std::int32_t TsImportModule<Importer>::CreateAndOpen(imStdParms* stdParms, void* param1, void* param2,
                                                     Importer** slot) {
  return CreateAndRun(stdParms, slot, Stays::onlyOnSuccess, &Importer::OpenFile, param1,
                      static_cast<OpenRecord*>(param2));
}

// A described file is the host's to close, whatever describe file answered.
template <typename Importer>
std::int32_t TsImportModule<Importer>::CreateAndDescribe(imStdParms* stdParms, void* param2, Importer** slot) {
  return CreateAndRun(stdParms, slot, Stays::whateverItAnswers, &Importer::DescribeFile,
                      static_cast<FileDescriptionRecord*>(param2));
}

}  // namespace ImporterVexel
