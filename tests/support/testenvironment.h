// The environment every test process runs in: no display, the silent audio output, and the web
// services on a closed local port, so that no test ever reaches another machine. A test that
// serves its own answers sets the service's variable itself.
#pragma once

namespace qm::test {

void SetTestEnvironment();

}  // namespace qm::test
