#pragma once
// Whether a Lottie document needs the engine's rewrites at all: a document
// this answers false for is left as it is by the pass over it
// (NormaliseLottie) and by the guard of its assets (GuardLottieAssets), which
// add no note and no warning for it either, so rlottie can read its text as
// written. Each rewrite's trigger is followed coarsely where following it
// exactly costs: a needless true only sends a document the longer way.
#include <vector>

#include "CompactJson.h"
#include "Movie.h"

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

// As LottieMayNeedRewriting(document), but the composition's "ip" or "op"
// written with float noise that the pass snaps to a whole frame does not
// count where rlottie, truncating it, reads that same frame from the text as
// written (an "op" of 300.00001221925 is frame 300 either way; 299.99998 is
// not). Answering false, adds to `notes` the notes the pass adds for such
// values, as it words them; answering true, adds nothing.
bool LottieMayNeedRewritingBeyondNoise(const CompactDocument& document, std::vector<LoadWarning>& notes);

}  // namespace vexel
