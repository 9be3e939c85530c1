#pragma once
// A Qt application object for the whole test program, for tests of code that needs one (fonts
// need a QGuiApplication, sound devices a QCoreApplication). Register it once per program:
//   [[maybe_unused]] testing::Environment* const environment =
//       testing::AddGlobalTestEnvironment(new test::QtApplicationEnvironment<QCoreApplication>);
#include <gtest/gtest.h>

#include <memory>

namespace velmorant::test {

template <class Application>
class QtApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "velmorant-test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<Application>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<Application> app_;
};

}  // namespace velmorant::test
