/*
 * Passes BASS error codes to DescribeEngineFailure and checks both results, the message text and
 * the flag that says whether the program goes on. Most codes share a long lead followed by the
 * code's name; BASS_ERROR_ALREADY has a shorter lead and is tested apart.
 */
#include "enginefailure.h"

#include <gtest/gtest.h>

#include "bass.h"

namespace qm {
namespace {

// Messages are compared character for character, CR LF included, so a change of wording must be
// made here too.
const QString kLead = QStringLiteral(
    "Error: Couldn't Initialize Digital Output, The program will not work correclty.\r\n"
    "The sound device may not be installed correclty.\r\n");

struct Case {
  int code;
  const char* name;
  bool goOn;
};

TEST(EngineFailure, EachCodeGivesItsMessageAndWhetherTheProgramGoesOn) {
  // The bare numbers 2, 0 and 99 take the fallback name ending in UNKNOWN2, distinct from
  // BASS_ERROR_UNKNOWN. Here only BASS_ERROR_DEVICE lets the program go on.
  const Case cases[] = {
      {BASS_ERROR_MEM, "BASS_ERROR_MEM", false},
      {BASS_ERROR_DRIVER, "BASS_ERROR_DRIVER", false},
      {BASS_ERROR_FORMAT, "BASS_ERROR_FORMAT", false},
      {BASS_ERROR_NO3D, "BASS_ERROR_NO3D", false},
      {BASS_ERROR_DEVICE, "BASS_ERROR_DEVICE", true},
      {BASS_ERROR_UNKNOWN, "BASS_ERROR_UNKNOWN", false},
      {2, "BASS_ERROR_UNKNOWN2", false},
      {0, "BASS_ERROR_UNKNOWN2", false},
      {99, "BASS_ERROR_UNKNOWN2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const EngineFailure failure = DescribeEngineFailure(c.code);
    EXPECT_EQ(failure.message, kLead + QStringLiteral("Error Code:") + QLatin1String(c.name));
    EXPECT_EQ(failure.goOn, c.goOn);
  }
}

TEST(EngineFailure, AlreadyInitialisedHasItsOwnShortMessageAndGoesOn) {
  const EngineFailure failure = DescribeEngineFailure(BASS_ERROR_ALREADY);
  EXPECT_EQ(failure.message,
            QStringLiteral(
                "Error: Couldn't Initialize Digital Output.\r\nError Code:BASS_ERROR_ALREADY"));
  EXPECT_TRUE(failure.goOn);
}

}  // namespace
}  // namespace qm
