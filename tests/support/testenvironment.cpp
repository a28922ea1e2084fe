#include "testenvironment.h"

#include <cstdlib>

namespace qm::test {

namespace {

constexpr char kClosedPort[] = "http://127.0.0.1:9/closed/";
// No bus answers there: a test reaches only the private bus it starts itself.
constexpr char kNoBus[] = "unix:path=/nonexistent/quillmere-test-bus";

void SetUnlessSet(const char* name, const char* value) {
  // The 0 keeps a value that is already set.
  setenv(name, value, 0);
}

}  // namespace

void SetTestEnvironment() {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  SetUnlessSet("QUILLMERE_AUDIO_OUTPUT", "null");
  SetUnlessSet("QUILLMERE_ACCURATERIP_URL", kClosedPort);
  SetUnlessSet("QUILLMERE_MUSICBRAINZ_URL", kClosedPort);
  SetUnlessSet("QUILLMERE_GNUDB_URL", kClosedPort);
  SetUnlessSet("QUILLMERE_COVERART_URL", kClosedPort);
  SetUnlessSet("QUILLMERE_CTDB_URL", kClosedPort);
  setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", kNoBus, 1);
}

}  // namespace qm::test
