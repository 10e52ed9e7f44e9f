#pragma once

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace testing_support {

// The one application object of a test process, made before the first test
// and freed after the last, while Qt's own statics still live.
template <typename App>
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<App>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[5] = "test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<App> app_;
};

template <typename App>
::testing::Environment* const registerApplication =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment<App>);

}  // namespace testing_support
