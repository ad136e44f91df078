// Initialise and shut down: the player engine and the executor's worker.
#include "executor/SingleThreadExecutor.h"
#include "importer/ErrorTranslation.h"
#include "importer/ImporterVexel.h"
#include "platform/VexelPlayer.h"

namespace ImporterVexel {

std::int32_t ImporterVexel::Initialize(InitRecord* record) {
  return AnswerOf([&]() -> std::int32_t {
    if (!record) return result::kGeneralFailure;
    record->field16 = 1;
    record->field20 = 0;
    record->field48 = 0;
    record->field52 = 1;
    record->field56 = 0;
    record->field68 = 0;
    if (VPW_Initialize() != 0) return result::kEngineInitFailed;
    // A second initialise keeps the running worker rather than leaving it
    // running unreachable beside a new one.
    if (!CurrentExecutor()) ExchangeExecutor(new SingleThreadExecutor);
    return result::kInitialized;
  });
}

std::int32_t ImporterVexel::Shutdown() {
  return AnswerOf([]() -> std::int32_t {
    VPW_Shutdown();
    delete ExchangeExecutor(nullptr);
    return result::kSuccess;
  });
}

}  // namespace ImporterVexel
