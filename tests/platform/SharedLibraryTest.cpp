#include "platform/SharedLibrary.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace quelm;

namespace {

#define QUELM_MATH_FUNCTIONS(X) X(cos) X(floor)
struct MathLibrary {
    QUELM_MATH_FUNCTIONS(QUELM_LIBRARY_FUNCTION)
};

struct MissingLibrary {
    QUELM_MATH_FUNCTIONS(QUELM_LIBRARY_FUNCTION)
};

struct MissingFunction {
    decltype(&::cos) cos = nullptr;
};

} // namespace

// A library is opened once on first use with every function it was asked for; a library the system
// lacks, or one without a function asked for, gives nothing (the feature then says it is unavailable).
TEST(SharedLibraryTest, OpensOnFirstUseAndGivesNothingWhenSomethingIsMissing) {
    const auto math = [] {
        return openLibrary<MathLibrary>("libm.so.6", [](void* handle, MathLibrary& library) {
            return QUELM_MATH_FUNCTIONS(QUELM_BIND_FUNCTION) true;
        });
    };
    const MathLibrary* lib = math();
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->cos(0.0), 1.0);
    EXPECT_EQ(lib->floor(2.5), 2.0);
    EXPECT_EQ(math(), lib);

    EXPECT_EQ((openLibrary<MissingLibrary>("libquelm-not-there.so.1",
                                           [](void* handle, MissingLibrary& library) {
                                               return QUELM_MATH_FUNCTIONS(QUELM_BIND_FUNCTION) true;
                                           })),
              nullptr);
    EXPECT_EQ((openLibrary<MissingFunction>("libm.so.6",
                                            [](void* handle, MissingFunction& library) {
                                                return bindLibraryFunction(handle, "quelm_not_a_function", library.cos);
                                            })),
              nullptr);
}
