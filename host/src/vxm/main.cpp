// vxm: looks at VXM movies through the importer module, as a host would.
#include "vxm/CommandLine.h"

int main(int argc, char** argv) { return vxm::RunCommandLine(argc, argv); }
