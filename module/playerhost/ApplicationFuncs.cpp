/*
 * Builds the single callback table through which the engine calls back into the module, and
 * defines the callbacks it holds. Entries that need the player host find it through the player's
 * userData; the two forwarding entries go on from there to the host's virtual methods. The memory
 * entries use the process heap, and the others answer a constant or write a zero.
 */
#include "playerhost/ApplicationFuncs.h"

#include <cstring>

#include "playerhost/KinetraHostAppXp.h"
#include "playerhost/ProcessHeap.h"

namespace ImporterVexel {

_VPApplicationFuncs applicationFuncs;

namespace {

template <typename Func>
VPCallback Entry(Func* function) {
  // The table holds one pointer type for every signature, so the cast drops the real one: an entry
  // is called correctly only with the signature its callback is declared with.
  return reinterpret_cast<VPCallback>(function);
}

// OpenMovie stores its `this` as a KinetraHostAppXp pointer, so the cast back has to name that
// class and not a derived one.
KinetraHostAppXp* HostOf(VPP* player) { return static_cast<KinetraHostAppXp*>(player->userData); }

}  // namespace

void FillApplicationFuncs() {
  std::memset(&applicationFuncs, 0, sizeof applicationFuncs);
  // The named entries carry the calls the engine makes with arguments; the
  // numbered ones answer a constant or nothing.
  VPCallback* e = applicationFuncs.entries;
  e[kVPEntryHostReady] = Entry(&CallbackReturnTrue);
  e[kVPEntryAllocate] = Entry(&CallbackAllocate);
  e[kVPEntryFree] = Entry(&CallbackFree);
  e[kVPEntryScreenSize] = Entry(&CallbackScreenSize);
  for (int i = 4; i <= 8; ++i) e[i] = Entry(&CallbackReturnZero);
  e[kVPEntryForwardA] = Entry(&CallbackForwardA);
  e[kVPEntryForwardB] = Entry(&CallbackForwardB);
  e[11] = e[12] = Entry(&CallbackReturnZero);
  e[13] = Entry(&CallbackReturnTrue);
  for (int i = 14; i <= 20; ++i) e[i] = Entry(&CallbackReturnZero);
  e[kVPEntryClearThird] = Entry(&CallbackClearThird);
  e[22] = Entry(&CallbackDoNothing);
  e[23] = Entry(&CallbackReturnZero);
  e[kVPEntryClearSecond] = Entry(&CallbackClearSecond);
  e[25] = e[26] = Entry(&CallbackReturnFalse);
  e[27] = e[28] = Entry(&CallbackDoNothing);
  for (int i = 29; i <= 36; ++i) e[i] = Entry(&CallbackReturnZero);
  e[37] = e[38] = Entry(&CallbackDoNothing);
  static_assert(kVPEntryCount == 39, "every entry is filled above");
}

bool CallbackReturnTrue() { return true; }
bool CallbackReturnFalse() { return false; }
std::uint64_t CallbackReturnZero() { return 0; }
void CallbackDoNothing() {}

void* CallbackAllocate(std::int32_t size) {
  const std::int64_t widened = size;
  // Tested while still signed: converted to size_t first, -1 would become the largest possible
  // size.
  if (widened < 0) return nullptr;  // no heap has a negative block
  return platform::ProcessHeapAllocate(static_cast<std::size_t>(widened));
}

std::int32_t CallbackFree(void* address) {
  if (address) platform::ProcessHeapFree(address);
  return 0;
}

std::int32_t CallbackScreenSize(VPP* player, std::int32_t* width, std::int32_t* height) {
  // The screen is the host's bitmap size, 0 × 0 on a new host until OpenMovie or ResizeBitmap sets
  // it.
  const KinetraHostAppXp* host = HostOf(player);
  *width = host->Width();
  *height = host->Height();
  return 0;
}

std::intptr_t CallbackForwardA(VPP* player, std::intptr_t first, std::intptr_t second) {
  return HostOf(player)->PlatformCallbackA(first, second);
}

std::intptr_t CallbackForwardB(VPP* player, std::intptr_t first, std::intptr_t second) {
  return HostOf(player)->PlatformCallbackB(first, second);
}

void CallbackClearThird(void*, void*, std::uint64_t* cleared) { *cleared = 0; }

std::int32_t CallbackClearSecond(void*, std::uint64_t* cleared) {
  *cleared = 0;
  return 0;
}

}  // namespace ImporterVexel
