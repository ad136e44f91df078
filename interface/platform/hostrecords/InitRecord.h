#pragma once
// The record of the initialise request (selector 0).
#include "platform/hostrecords/Packing.h"

#pragma pack(push, 1)
struct InitRecord {
  std::uint8_t hostOwned0[16];
  std::int32_t field16;  // set to 1
  std::int32_t field20;  // set to 0
  std::uint8_t hostOwned24[24];
  std::int32_t field48;  // set to 0
  std::int32_t field52;  // set to 1
  std::int32_t field56;  // set to 0
  std::uint8_t hostOwned60[8];
  std::int32_t field68;  // set to 0
  std::uint8_t hostOwned72[8];
};
#pragma pack(pop)

VXM_CHECK_OFFSET(InitRecord, field16, 16);
VXM_CHECK_OFFSET(InitRecord, field20, 20);
VXM_CHECK_OFFSET(InitRecord, field48, 48);
VXM_CHECK_OFFSET(InitRecord, field52, 52);
VXM_CHECK_OFFSET(InitRecord, field56, 56);
VXM_CHECK_OFFSET(InitRecord, field68, 68);
VXM_CHECK_SIZE(InitRecord, 80);
