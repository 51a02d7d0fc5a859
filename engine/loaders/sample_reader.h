// Brings sample bytes from a file into the module's memory, turning them into signed 8-bit samples.
#pragma once

#include <cstdint>

#include "engine/module/module_object.h"

namespace sonvexa {

enum class SampleEncoding : uint8_t {
  Signed = 0,
  Guessed = 1,   // signed or unsigned, whichever the data look like
  Unsigned = 2,  // 80h is added to each byte
  Delta = 3,     // each byte is the difference to the one before
};

// Reads header.Length (above 0) bytes from the stream's position into a new block of the module's
// memory. A file that ends early leaves zeros. Throws std::bad_alloc when there is no room.
void ReadSampleData(ModuleObject& module, Stream& stream, SampleHeader& header, SampleEncoding encoding);

// Reads the data of samples 1..count, one after another, for each that has a header with a length, and
// halves each under Low Quality. For formats whose sample data follow the patterns without gaps.
void ReadSamplesInOrder(ModuleObject& module, Stream& stream, int count, SampleEncoding encoding);

// Whether data that should be signed samples look like unsigned ones: more of its zero crossings lie
// around 80h than around 0.
bool LooksUnsigned(std::span<const int8_t> data);

}  // namespace sonvexa
