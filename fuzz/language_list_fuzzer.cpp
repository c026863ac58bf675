// libFuzzer entry: strings/languages.json through the string-table loader.
#include "fuzz/targets/fuzz_checks.h"

#include "engine/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::setLogToStderr(false);  // every refused input logs a line; at thousands a second they would bury the report
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return tangram_fuzz::runOrAbort(tangram_fuzz::checkLanguageList, data, size);
}
