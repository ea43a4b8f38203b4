// One libFuzzer target; VYSADEK_FUZZ_READER names the reader it drives.
#include "readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::VYSADEK_FUZZ_READER(data, size);
    return 0;
}
