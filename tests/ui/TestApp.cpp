#include "TestApp.h"

#include <gtest/gtest.h>

namespace {

// Fixtures hold widgets as members, so the application must exist before
// the first fixture is built, whichever test runs alone.
class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override { uitest::EnsureApp(); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace
