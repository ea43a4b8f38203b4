// The decode path of one wave list sound, as the fuzzer and the regression
// test feed it: see sound_decode.cpp.
#pragma once
#include <cstddef>
#include <cstdint>

namespace fuzz {

void sound_decode(const uint8_t* data, size_t size);

}  // namespace fuzz
