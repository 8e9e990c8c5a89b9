/*
 * Counts the service replacements alive now, keyed by demangled type name, and fails a test that
 * ends with counts other than those held when the listener was added, which are the program's own
 * guards. replacedServices::add and remove keep the counts as guards come and go. The listener
 * copies the map once, so guards taken later count as the test's.
 */
#include "support/ServiceListener.h"

#include "support/ScopedService.h"
#include "support/fakes/ManualScheduler.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <memory>
#include <string>

namespace quelm::test {

namespace {

std::map<std::string, int>& liveGuards() {
    static std::map<std::string, int> guards;
    return guards;
}

// Falls back to the mangled name when demangling fails; add and remove both go through here, so
// their keys always match.
std::string readableName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

class ReplacedServiceListener final : public ::testing::EmptyTestEventListener {
public:
    // `programSetup`: the guards the test program holds for all its tests.
    explicit ReplacedServiceListener(std::map<std::string, int> programSetup)
        : programSetup_(std::move(programSetup)) {}

private:
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (dynamic_cast<ManualScheduler*>(Scheduler::replacement.get()))
            ADD_FAILURE() << "The test ended with the manual scheduler still installed.";
        QStringList replaced;
        // A name missing from the copied setup reads as 0 there, so any guard the program did not
        // hold counts as replaced.
        for (const auto& [name, count] : liveGuards())
            if (count != programSetup_[name]) replaced.append(QString::fromStdString(name));
        if (!replaced.isEmpty())
            ADD_FAILURE() << "The test ended with these services still replaced (a ScopedService outlived it): "
                          << replaced.join(QStringLiteral(", ")).toStdString();
    }

    std::map<std::string, int> programSetup_;
};

} // namespace

namespace replacedServices {

void add(const std::type_info& service) { ++liveGuards()[readableName(service)]; }

void remove(const std::type_info& service) {
    auto& guards = liveGuards();
    const auto it = guards.find(readableName(service));
    // Erasing at zero keeps the map free of empty entries; a name never added is ignored.
    if (it != guards.end() && --it->second == 0) guards.erase(it);
}

} // namespace replacedServices

void listenForReplacedServices() {
    // Appended last, so its end-of-test check runs before the printer reports the test's result.
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReplacedServiceListener(liveGuards()));
}

} // namespace quelm::test
