#pragma once
// rlottie's model built from the engine's own reading of a document rather
// than from a second parse of its text.
#include <memory>

#include <rlottie.h>

#include "CompactJson.h"

namespace vexel {

// rlottie's animation of `document`, as loadFromData of its text would
// make it (null where rlottie makes none). The document is handed over a
// value at a time and is empty afterwards; its text must live until this
// returns.
std::unique_ptr<rlottie::Animation> LoadLottieFromDocument(CompactDocument& document);

}  // namespace vexel
