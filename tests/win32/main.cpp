#include <gtest/gtest.h>

#include <cwchar>

#include "debugger_child.h"

int wmain(int argc, wchar_t** argv) {
  // The debugger-output case starts this program again, under its own debugging.
  if (argc == 2 && std::wcscmp(argv[1], debugger_child::flag) == 0) return debugger_child::run();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
