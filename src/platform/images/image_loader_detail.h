#pragma once

#include <atomic>

// Between the loader's queue and its file decoding.
namespace image_loader_detail {

// The flag the decode on this thread clears once its file is read: until then it may be waiting
// on a hung disk, and its thread may be lent to another decode. Null when no decode runs.
void markReading(std::atomic<bool>* flag);
// The decode on this thread has read its file and decodes now.
void fileRead();

}  // namespace image_loader_detail
