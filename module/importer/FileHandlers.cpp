// Open file (39), describe file (37), preferred frame size (45), release file
// handle (8) and close file (9).
#include <cstring>
#include <type_traits>

#include "executor/MarshalledCalls.h"
#include "importer/ErrorTranslation.h"
#include "importer/ImporterVexel.h"
#include "importer/TimeBase.h"
#include "kiln/StringConversion.h"

namespace ImporterVexel {
namespace {

// A null path becomes an empty string.
marrow::UTF16String PathOf(const OpenRecord* record) {
  return record->path ? marrow::UTF16String(record->path) : marrow::UTF16String();
}

}  // namespace

// Follows stdParms to the host's suite access and fetches four suites. A missing link on the way
// returns early and leaves the members as they were; DescribeFile and DeliverThroughCache test the
// suites they need for null.
void ImporterVexel::AcquireSuites() {
  const HostServicesRecord* services = stdParms ? stdParms->hostServices : nullptr;
  const UtilityFunctionTable* utilities = services ? services->utilityFuncs : nullptr;
  if (!utilities || !utilities->GetSuiteAccess) return;
  const SuiteAccessRecord* access = utilities->GetSuiteAccess();
  if (!access || !access->AcquireSuite) return;
  auto acquire = [access](const char* name, std::int32_t version, auto& member) {
    // The local starts from the current pointer, so a call that writes nothing through it stores
    // the old value back.
    const void* suite = member.load();
    access->AcquireSuite(name, version, &suite);
    member = static_cast<typename std::remove_reference_t<decltype(member)>::value_type>(suite);
  };
  acquire(kTPixCreatorSuiteName, kTPixCreatorSuiteVersion, tpixCreatorSuite);
  acquire(kTPixSuiteName, kTPixSuiteVersion, tpixSuite);
  acquire(kTPixCacheSuiteName, kTPixCacheSuiteVersion, tpixCacheSuite);
  acquire(kTimeSuiteName, kTimeSuiteVersion, timeSuite);
}

// Loads the movie into the player if none is loaded, then opens the file itself. ReleaseFile
// leaves movieLoaded set, so an open after a release only reopens the file and keeps the player
// and frame size; after CloseFile the movie is loaded anew.
std::int32_t ImporterVexel::OpenFile(void* fileHandleVariable, OpenRecord* record) {
  return AnswerOf([&]() -> std::int32_t {
    if (!record) return result::kGeneralFailure;
    AcquireSuites();
    if (!movieLoaded) {
      frameWidth = 0;
      frameHeight = 0;
      const std::string path = Kiln::MakeStdString(PathOf(record));
      // The player host writes through plain integer references, which the atomic size members
      // cannot provide, so the values pass through locals.
      std::int32_t width = 0, height = 0;
      try {
        MarshalOpenMovie(&playerHost, record->fileKey, path.c_str(), width, height, pixelAspectNum, pixelAspectDen);
      } catch (const IVException&) {
        frameWidth = width;  // what the player host wrote before it failed
        frameHeight = height;
        throw;
      }
      frameWidth = width;
      frameHeight = height;
      // Set only once the player host has succeeded, so that the next open after a failure tries
      // the movie again.
      movieLoaded = true;
    }
    const Kiln::FileAccessFlags::Type mode = record->accessMode == 1 ? 3 : 1;
    file.Create(PathOf(record), mode, mode, Kiln::FileCreateDispositionFlags::kOpenExisting,
                Kiln::FileAttributesFlags::kNormal, false);
    const Kiln::PlatformFileHandle handle = file.GetPlatformFileHandle();
    static_assert(sizeof handle == 8, "the host's file-handle variable is 64 bits wide");
    // Copied before the check below, so after a failed open the host's variable holds the invalid
    // handle, not a stale one.
    if (fileHandleVariable) std::memcpy(fileHandleVariable, &handle, sizeof handle);
    if (file.GetPlatformFileHandle() == Kiln::InvalidPlatformFileHandle()) return result::kFileOpenFailed;
    // DeliverThroughCache looks up and inserts frames under these keys. They change only after the
    // file has opened, so a failed open keeps the earlier pair.
    fileKey = record->fileKey;
    fileSubKey = 0;
    return result::kSuccess;
  });
}

// Asks the player for frame count and rate, fills the record, and stores the time base.
// RenderByTime depends on this call: it refuses requests while ticksPerSecond is not positive.
std::int32_t ImporterVexel::DescribeFile(FileDescriptionRecord* record) {
  return AnswerOf([&]() -> std::int32_t {
    // An instance that never loaded a movie has no player to ask, and one
    // without the Time suite cannot give its time base.
    const TimeSuite* time = timeSuite;
    if (!record || !movieLoaded || !time) return result::kGeneralFailure;
    std::int32_t count = 0;
    double rate = 0.0;
    MarshalGetFramesAndRate(&playerHost, count, rate);
    frameCount.store(count, std::memory_order_relaxed);
    // Only an exact zero is replaced. The substitute is also what gets stored and what the time
    // base is computed from, so the three agree.
    if (rate == 0.0) rate = 20.0;
    frameRate.store(rate, std::memory_order_relaxed);
    // A count of 0 or 1 sets both single-frame fields to 1; a count of 2 sets them to 0.
    const bool singleFrame = count < 2;
    const TimeBase base = TimeBaseOf(rate, count);
    record->flag0 = 1;
    record->flag1 = 0;
    record->frameWidth = frameWidth.load(std::memory_order_relaxed);
    record->frameHeight = frameHeight.load(std::memory_order_relaxed);
    record->depth = 32;
    record->fileType = kFileTypeVXM;
    record->flag18 = 0;
    record->flag22 = 1;
    record->singleFrame31 = singleFrame ? 1 : 0;
    record->singleFrame32 = singleFrame ? 1 : 0;
    record->pixelAspectNum = pixelAspectNum;
    record->pixelAspectDen = pixelAspectDen;
    record->word54 = 0;
    record->word70 = 1;
    record->unitsPerSecond = base.unitsPerSecond;
    record->unitsPerFrame = base.unitsPerFrame;
    record->durationUnits = base.durationUnits;
    record->flag214 = 0;
    // Starts at zero so that a call that writes nothing is stored as zero below and leaves
    // RenderByTime refusing requests.
    std::int64_t ticks = 0;
    time->GetTicksPerSecond(&ticks);
    // Frames by time follow the base just reported, not the rate itself: a
    // host that computes a frame's time from that base receives that frame.
    unitsPerSecond.store(base.unitsPerSecond, std::memory_order_relaxed);
    unitsPerFrame.store(base.unitsPerFrame, std::memory_order_relaxed);
    ticksPerSecond.store(ticks > 0 ? ticks : 0, std::memory_order_relaxed);
    return result::kSuccess;
  });
}

// RenderByTime overwrites these two fields with the size it was asked for. A movie opened at 1920
// by 1080 and then rendered by time at 960 by 540 is answered here as 960 by 540.
std::int32_t ImporterVexel::PreferredFrameSize(FrameSizeRecord* record) {
  return AnswerOf([&]() -> std::int32_t {
    if (!record) return result::kGeneralFailure;
    record->frameWidth = frameWidth.load(std::memory_order_relaxed);
    record->frameHeight = frameHeight.load(std::memory_order_relaxed);
    return result::kSuccess;
  });
}

std::int32_t ImporterVexel::ReleaseFile() {
  return AnswerOf([&]() -> std::int32_t {
    // The exchange reads and sets the flag in one step, so of two simultaneous callers just one
    // gets false and closes. The other returns at once, possibly before the close has finished.
    if (releasing.exchange(true)) return result::kSuccess;  // another release is closing the file
    file.Close();
    releasing = false;
    return result::kSuccess;
  });
}

std::int32_t ImporterVexel::CloseFile() {
  return AnswerOf([&]() -> std::int32_t {
    if (movieLoaded) {
      // Runs on the worker and comes before the flag is cleared. If it throws, movieLoaded stays
      // set and the file stays open, so a later close starts again from here.
      MarshalDestroyPlayer(&playerHost);
      movieLoaded = false;
    }
    ReleaseFile();
    return result::kSuccess;
  });
}

}  // namespace ImporterVexel
