// Registers the vxm producer and its description with MLT.
#include <framework/mlt.h>

#include <climits>
#include <cstdio>

// Ties the producer's constructor to the service name vxm when MLT loads the repository library.
// The description is parsed on request, by a callback that gets back the YAML file name given at
// registration and finds it under MLT_DATA.
extern "C" mlt_producer producer_vxm_init(mlt_profile profile, mlt_service_type type, const char* id,
                                          const char* resource);

namespace {

mlt_properties Metadata(mlt_service_type, const char*, void* file) {
  char path[PATH_MAX];
  std::snprintf(path, sizeof path, "%s/vxm/%s", mlt_environment("MLT_DATA"), static_cast<const char*>(file));
  return mlt_properties_parse_yaml(path);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) MLT_REPOSITORY {
  MLT_REGISTER(mlt_service_producer_type, "vxm", producer_vxm_init);
  MLT_REGISTER_METADATA(mlt_service_producer_type, "vxm", Metadata, const_cast<char*>("producer_vxm.yaml"));
}
