/*
 * Exercises VirtualInput on its own: named axes and buttons that are registered, set and read.
 * Registration guards against duplicate names and reports them through the callback, while values
 * can be set without it. Button changes wait for beginFrame, whereas an axis value is readable at
 * once and survives later frames.
 */
#include "platform/input/VirtualInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sf {
namespace {

TEST(VirtualInput, ANameRegistersOnceUntilUnregistered) {
  std::vector<std::string> reports;
  VirtualInput vi([&](std::string_view line) { reports.emplace_back(line); });
  EXPECT_TRUE(vi.registerAxis("Horizontal"));
  EXPECT_FALSE(vi.registerAxis("Horizontal"));
  EXPECT_TRUE(vi.registerButton("Horizontal"));  // axes and buttons are separate names
  EXPECT_TRUE(vi.registerButton("Jump"));
  EXPECT_FALSE(vi.registerButton("Jump"));
  // Only the two repeated registrations report. This is an ASSERT because the next lines index
  // into the vector.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NE(reports[0].find("Horizontal"), std::string::npos);
  EXPECT_NE(reports[1].find("Jump"), std::string::npos);

  vi.setAxis("Horizontal", 0.5f);
  // Unregistering drops the 0.5 as well, so the axis reads zero and the name can be registered
  // again without a third report.
  vi.unregisterAxis("Horizontal");
  vi.unregisterAxis("Never");  // harmless
  vi.unregisterButton("Never");
  EXPECT_FALSE(vi.axisRegistered("Horizontal"));
  EXPECT_FLOAT_EQ(vi.axis("Horizontal"), 0.0f);
  EXPECT_TRUE(vi.registerAxis("Horizontal"));
  EXPECT_EQ(reports.size(), 2u);
}

TEST(VirtualInput, AxesSetWithoutRegistrationKeepTheirValues) {
  VirtualInput vi;
  EXPECT_FLOAT_EQ(vi.axis("Vertical"), 0.0f);
  EXPECT_FALSE(vi.hasAxis("Vertical"));
  vi.setAxis("Vertical", -1.0f);
  vi.beginFrame();
  vi.beginFrame();
  EXPECT_FLOAT_EQ(vi.axis("Vertical"), -1.0f);
  EXPECT_TRUE(vi.registerAxis("Vertical"))
      << "a value set by a scenario does not block registration";
  // Registration keeps the value that was already set and does not reset it to zero.
  EXPECT_FLOAT_EQ(vi.axis("Vertical"), -1.0f);
}

TEST(VirtualInput, ButtonsFollowTheFrameModel) {
  VirtualInput vi;
  vi.registerButton("Jump");
  vi.setButton("Jump", true);
  EXPECT_FALSE(vi.buttonHeld("Jump"));
  vi.beginFrame();
  EXPECT_TRUE(vi.buttonDown("Jump"));
  vi.beginFrame();
  EXPECT_TRUE(vi.buttonHeld("Jump"));
  EXPECT_FALSE(vi.buttonDown("Jump"));
  vi.setButton("Jump", false);
  vi.beginFrame();
  EXPECT_TRUE(vi.buttonUp("Jump"));

  // Fire is never registered, yet its press still runs through down and up.
  vi.pressButtonForOneFrame("Fire");
  vi.beginFrame();
  EXPECT_TRUE(vi.buttonDown("Fire"));
  vi.beginFrame();
  EXPECT_TRUE(vi.buttonUp("Fire"));
  EXPECT_FALSE(vi.buttonHeld("Unknown"));
}

}  // namespace
}  // namespace sf
