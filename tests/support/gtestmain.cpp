// main() of the tests without Qt widgets: the test environment, then GoogleTest.
#include <gtest/gtest.h>

#include "testenvironment.h"

int main(int argc, char** argv) {
  qm::test::SetTestEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
