#pragma once

namespace quelm::test {

// Adds the listener that fails any test which ends with a platform service still replaced (a
// test::ScopedService that outlived it, the manual scheduler among them). Called by the test mains once
// they have put in place what the test program keeps for all its tests (those guards are not counted).
void listenForReplacedServices();

} // namespace quelm::test
