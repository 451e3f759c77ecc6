// A run that asked for an ANSI code page (cmake/wine-run.sh --code-page puts
// the number in DOORCTL_CODE_PAGE) runs under that one: a result measured
// under another would prove nothing. Linked into every Windows test program.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class CodePage : public testing::Environment {
public:
    void SetUp() override {
        std::printf("ANSI code page %u\n", GetACP());
        const char* wanted = std::getenv("DOORCTL_CODE_PAGE");
        if (wanted == nullptr) return;  // started by hand or on Windows itself
        ASSERT_EQ(std::to_string(GetACP()), wanted) << "the ANSI code page in effect";
    }
};

testing::Environment* const codePage = testing::AddGlobalTestEnvironment(new CodePage);

}  // namespace
