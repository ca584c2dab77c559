// The entry of every test program: GoogleTest, with each case run inside a FreshProcess of its own, so
// that cases may run in any order and in one process without one seeing what another left behind.

#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <exception>
#include <memory>

namespace {

// A case's state when the process exits in the middle of it (a death test's child): left as it is, since the
// statics the reset needs may be gone by then, and kept reachable so that no leak is reported.
FreshProcess* leftAtExit = nullptr;

// From before the fixture is made until after it is destroyed.
class FreshProcessForEveryCase : public ::testing::EmptyTestEventListener {
public:
    ~FreshProcessForEveryCase() override { leftAtExit = process_.release(); }

private:
    void OnTestStart(const ::testing::TestInfo&) override {
        try {
            process_ = std::make_unique<FreshProcess>();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "no fresh process state for the case: " << e.what();
        }
    }
    void OnTestEnd(const ::testing::TestInfo&) override { process_.reset(); }

    std::unique_ptr<FreshProcess> process_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcessForEveryCase);
    return RUN_ALL_TESTS();
}
