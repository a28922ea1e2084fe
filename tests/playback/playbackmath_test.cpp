// The arithmetic of the player's sliders and of the position display.
#include "playbackmath.h"

#include <gtest/gtest.h>

namespace qm::playback {
namespace {

// The label is the slider's magnitude divided by ten, with ties going to the even number: -55 is
// 5.5 and shows 6, -45 is 4.5 and shows 4.
TEST(VolumeLabel, ShowsTenthsRoundedHalfToEven) {
  struct Case {
    int slider;
    const char* label;
  };
  const Case cases[] = {{-55, "Volume : 6"}, {-45, "Volume : 4"}, {-100, "Volume : 10"},
                        {0, "Volume : 0"},   {-5, "Volume : 0"},  {-15, "Volume : 2"},
                        {-25, "Volume : 2"}, {-94, "Volume : 9"}, {-96, "Volume : 10"}};
  for (const Case& c : cases)
    EXPECT_EQ(VolumeLabelText(c.slider), QString::fromLatin1(c.label)) << "slider " << c.slider;
}

TEST(VolumeLabel, EngineVolumeIsTheSlidersMagnitude) {
  EXPECT_EQ(EngineVolume(-55), 55);
  EXPECT_EQ(EngineVolume(-100), 100);
  EXPECT_EQ(EngineVolume(0), 0);
}

// The slider runs from 0 to 10000, so 2500 stands for a quarter: 10,000,000 of 40,000,000 bytes. A
// length of 0 gives byte 0 wherever the slider is.
TEST(SeekPosition, LandsOnTheFractionOfTheLength) {
  struct Case {
    int slider;
    uint32_t length;
    uint32_t byte;
  };
  const Case cases[] = {
      {2500, 40'000'000, 10'000'000},
      {0, 40'000'000, 0},
      {10000, 40'000'000, 40'000'000},
      {5000, 3, 2},  // 1.5 rounds up to the even 2
      {5000, 5, 2},  // 2.5 rounds down to the even 2
      {5000, 7, 4},  // 3.5 rounds up to the even 4
      {1234, 0, 0},
      {3, 12345, 4},               // 3.7035 bytes
      {7777, 1'000'001, 777'701},  // 777,700.7777 bytes
  };
  for (const Case& c : cases)
    EXPECT_EQ(SeekBytePosition(c.slider, c.length), c.byte)
        << "slider " << c.slider << " length " << c.length;
}

// 65 of 3725 seconds is about 0.01745. Times 10000 that is 174.497, so 174; times 100 it is 1.745,
// so 2. Hours appear only in the time that reaches one.
TEST(PositionDisplay, OneHourTrackAtSixtyFiveSeconds) {
  const uint32_t length = 657'090'000;   // 1:02:05 of CD audio
  const uint32_t position = 11'466'000;  // 65 seconds in
  const float fraction = PositionFraction(position, length);
  EXPECT_EQ(SliderValueForFraction(fraction), 174);
  EXPECT_EQ(ProgressValueForFraction(fraction), 2);
  EXPECT_EQ(PositionLabelText(static_cast<float>(position) / 176400.0f,
                              static_cast<float>(length) / 176400.0f),
            QStringLiteral("01:05 / 01:02:05"));
}

// 1000 / 0 has no finite value, so the fraction is defined as 0 for a stream without length.
TEST(PositionDisplay, StreamOfNoLengthShowsItsStart) {
  EXPECT_EQ(PositionFraction(1000, 0), 0.0f);
  EXPECT_EQ(SliderValueForFraction(PositionFraction(1000, 0)), 0);
}

TEST(PositionDisplay, EndsAndMiddles) {
  EXPECT_EQ(SliderValueForFraction(PositionFraction(400, 400)), 10000);
  EXPECT_EQ(ProgressValueForFraction(PositionFraction(400, 400)), 100);
  EXPECT_EQ(SliderValueForFraction(PositionFraction(100, 400)), 2500);
  EXPECT_EQ(ProgressValueForFraction(PositionFraction(1, 3)), 33);
  EXPECT_EQ(ProgressValueForFraction(PositionFraction(2, 3)), 67);
}

// The whole seconds are settled before the split into minutes: 64.5 goes to 64 and 65.5 to 66. At
// 3600 seconds the hours field appears.
TEST(PositionDisplay, SecondsRoundHalfToEvenBeforeFormatting) {
  EXPECT_EQ(PositionLabelText(64.5f, 3600.0f), QStringLiteral("01:04 / 01:00:00"));
  EXPECT_EQ(PositionLabelText(65.5f, 59.4f), QStringLiteral("01:06 / 00:59"));
  EXPECT_EQ(PositionLabelText(0.0f, 0.0f), QStringLiteral("00:00 / 00:00"));
}

}  // namespace
}  // namespace qm::playback
