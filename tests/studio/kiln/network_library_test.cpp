// The network library is initialised once, by the first caller, whichever
// thread that is.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "studio/kiln/NetworkLibrary.h"

namespace network_library_test {

TEST(NetworkLibrary, OnlyTheFirstOfManyCallersInitialisesIt) {
  const bool before = talvo::kiln::network_library_initialised();
  std::atomic<int> initialisers{0};
  std::vector<std::thread> callers;
  for (int i = 0; i < 8; ++i)
    callers.emplace_back([&] {
      if (talvo::kiln::init_network_library()) ++initialisers;
    });
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(initialisers.load(), before ? 0 : 1);
  EXPECT_TRUE(talvo::kiln::network_library_initialised());
  EXPECT_FALSE(talvo::kiln::init_network_library());
}

}  // namespace network_library_test
