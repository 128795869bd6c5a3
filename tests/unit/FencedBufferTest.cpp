// The blocks the engine writes into end where a no-access page begins.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

#include "EngineGuard.h"
#include "EngineInterface.h"
#include "FencedBuffer.h"

namespace {

// Writes one byte at `at` under the guard; false when that faulted.
bool writesAt(volatile char* at) {
  engine_guard::Fault fault;
  return engine_guard::callUnderGuard([](void* p) { *static_cast<volatile char*>(p) = 'x'; },
                                      const_cast<char*>(at), fault);
}

TEST(FencedBuffer, IsZeroedWritableToItsEndAndFaultsJustPastIt) {
  for (size_t size : {size_t{1}, kReportTextSize, size_t{4096}, size_t{4097}, sizeof(EngineRequest)}) {
    SCOPED_TRACE(size);
    FencedBuffer buffer(size);
    ASSERT_EQ(buffer.size(), size);
    auto* bytes = static_cast<volatile char*>(buffer.data());
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[size - 1], 0);
    EXPECT_TRUE(writesAt(bytes));
    EXPECT_TRUE(writesAt(bytes + size - 1));
    EXPECT_FALSE(writesAt(bytes + size)) << "the first byte past the block is writable";
  }
}

TEST(Fenced, HoldsAStructureAlignedForIt) {
  Fenced<EngineRequest> request;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(request.get()) % alignof(EngineRequest), 0u);
  EXPECT_EQ(request->Flags, 0u);
  request->Flags = 15;
  EXPECT_EQ(request.get()->Flags, 15u);
  EXPECT_FALSE(writesAt(reinterpret_cast<volatile char*>(request.get() + 1)));
}

}  // namespace
