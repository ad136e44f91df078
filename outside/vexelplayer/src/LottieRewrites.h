#pragma once
// Whether a Lottie document needs the engine's rewrites at all: a document
// this answers false for is left as it is by the pass over it
// (NormaliseLottie) and by the guard of its assets (GuardLottieAssets), which
// add no note and no warning for it either, so rlottie can read its text as
// written. Each rewrite's trigger is followed coarsely where following it
// exactly costs: a needless true only sends a document the longer way.
#include "CompactJson.h"

namespace vexel {

// Whether NormaliseLottie or GuardLottieAssets could change `root` or add a
// note or warning for it. `root` names no member twice (the compact reader
// refuses such a document). One walk over the layers, allocating nothing.
bool LottieMayNeedRewriting(const CompactJson& root);

// The same answer for the document's root, found faster: the walk through
// every keyframe for hold flags and loops is left out where the text shows
// neither (no member "h" of a number with a fraction, no "loopOut" or
// "loopIn"), which a scan of it tells ten times as fast.
bool LottieMayNeedRewriting(const CompactDocument& document);

}  // namespace vexel
