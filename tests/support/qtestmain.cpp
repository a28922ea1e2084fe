// main() of the Qt tests: the test environment, a QApplication on the offscreen platform, then
// GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>

#include "testenvironment.h"

int main(int argc, char** argv) {
  qm::test::SetTestEnvironment();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
