// The window suite's entry: a virtual display is started when the machine has none.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/window/virtual_display.h"

namespace {

class DisplayEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string note;
    display_.ensure(&note);
    std::fprintf(stderr, "test_window: %s\n", note.c_str());
  }
  void TearDown() override { display_.stop(); }

 private:
  dv::test::VirtualDisplay display_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);
  return RUN_ALL_TESTS();
}
