#pragma once
// The host callback table every player receives, and its callbacks.
#include <cstdint>

#include "platform/VexelPlayer.h"

namespace ImporterVexel {

// One table for all players; the engine may keep its address while the
// module is loaded.
extern _VPApplicationFuncs applicationFuncs;

// Clears the table and stores its 39 entries.
void FillApplicationFuncs();

bool CallbackReturnTrue();
bool CallbackReturnFalse();
std::uint64_t CallbackReturnZero();
void CallbackDoNothing();
void* CallbackAllocate(std::int32_t size);
std::int32_t CallbackFree(void* address);
std::int32_t CallbackScreenSize(VPP* player, std::int32_t* width, std::int32_t* height);
std::intptr_t CallbackForwardA(VPP* player, std::intptr_t first, std::intptr_t second);
std::intptr_t CallbackForwardB(VPP* player, std::intptr_t first, std::intptr_t second);
void CallbackClearThird(void* first, void* second, std::uint64_t* cleared);
std::int32_t CallbackClearSecond(void* first, std::uint64_t* cleared);

}  // namespace ImporterVexel
