#pragma once
// The chain from the standard-parameters record, passed with every request,
// to the host's suites.
#include "platform/hostrecords/Packing.h"

#pragma pack(push, 1)

// Stores the address of the named suite's function table in `suite`.
using AcquireSuiteFunc = std::int32_t (*)(const char* name, std::int32_t version, const void** suite);

struct SuiteAccessRecord {
  AcquireSuiteFunc AcquireSuite;
};

using GetSuiteAccessFunc = SuiteAccessRecord* (*)();

struct UtilityFunctionTable {
  std::uint8_t hostOwned[56];
  GetSuiteAccessFunc GetSuiteAccess;
};

struct HostServicesRecord {
  std::uint8_t hostOwned[28];
  UtilityFunctionTable* utilityFuncs;
};

struct imStdParms {
  std::uint8_t hostOwned[12];
  HostServicesRecord* hostServices;
};

#pragma pack(pop)

VXM_CHECK_OFFSET(SuiteAccessRecord, AcquireSuite, 0);
VXM_CHECK_SIZE(SuiteAccessRecord, 8);
VXM_CHECK_OFFSET(UtilityFunctionTable, GetSuiteAccess, 56);
VXM_CHECK_SIZE(UtilityFunctionTable, 64);
VXM_CHECK_OFFSET(HostServicesRecord, utilityFuncs, 28);
VXM_CHECK_SIZE(HostServicesRecord, 36);
VXM_CHECK_OFFSET(imStdParms, hostServices, 12);
VXM_CHECK_SIZE(imStdParms, 20);
