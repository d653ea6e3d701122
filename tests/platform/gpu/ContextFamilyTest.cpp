#include "platform/gpu/ContextFamily.h"

#include <epoxy/egl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/gpu/ContextProvider.h"
#include "platform/gpu/EGLContextProvider.h"
#include "platform/gpu/GLContext.h"
#include "tests/support/HeadlessGL.h"

namespace quillora::gpu {
namespace {

class BrokenProvider : public ContextProvider {
public:
    std::shared_ptr<GLContext> createContext() override { return nullptr; }
    std::string errorDescription() const override { return "OpenGL 4.5 core is required; found 3.3 (Mesa test)"; }
};

// Runs in a fresh process (the family is process-wide and cannot be reset).
TEST(ContextFamilyDeathTest, AFailingProviderMakesTheFamilyUnavailableWithItsMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool installed = ContextFamily::install(std::make_shared<BrokenProvider>());
            bool ok = installed && !ContextFamily::available() && ContextFamily::root() == nullptr &&
                      !ContextFamily::ensureCurrent() &&
                      ContextFamily::errorDescription() == "OpenGL 4.5 core is required; found 3.3 (Mesa test)";
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ContextFamilyDeathTest, AnInstalledProviderIsUsedForEveryContext) {
    // Asked of a provider of its own: the family must stay untouched until the statement below.
    if (auto error = EGLContextProvider::makeHeadless()->errorDescription(); !error.empty())
        GTEST_SKIP() << "OpenGL unavailable: " << error;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto provider = EGLContextProvider::makeHeadless();
            bool ok = ContextFamily::install(provider) && ContextFamily::provider() == provider &&
                      ContextFamily::available() && ContextFamily::ensureCurrent() &&
                      // Contexts exist now, so another provider is refused and this one stays.
                      !ContextFamily::install(EGLContextProvider::makeHeadless()) &&
                      ContextFamily::install(provider) && ContextFamily::provider() == provider;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

class ContextFamilyTest : public testing::HeadlessGL {};

TEST_F(ContextFamilyTest, RootIsMadeOnceAndIsNotTheThreadsContext) {
    auto root = ContextFamily::root();
    ASSERT_TRUE(root);
    EXPECT_EQ(ContextFamily::root(), root);
    EXPECT_TRUE(ContextFamily::available());
    EXPECT_EQ(ContextFamily::errorDescription(), "");
    EXPECT_NE(root->nativeHandle(), ContextFamily::threadContext()->nativeHandle());
    EXPECT_FALSE(root->isCurrent());
}

TEST_F(ContextFamilyTest, EnsureCurrentKeepsAContextThatIsAlreadyCurrent) {
    auto other = ContextFamily::createContext();
    ASSERT_TRUE(other && other->makeCurrent());
    EXPECT_TRUE(ContextFamily::ensureCurrent());
    EXPECT_TRUE(other->isCurrent());
    EXPECT_EQ(ContextFamily::currentNativeContext(), other->nativeHandle());
    other->doneCurrent();
}

TEST_F(ContextFamilyTest, EachThreadGetsItsOwnContext) {
    void* mainContext = ContextFamily::currentNativeContext();
    void* firstThread = nullptr;
    void* secondThread = nullptr;
    bool wasCurrentBefore = true;
    std::thread([&] {
        wasCurrentBefore = ContextFamily::anyCurrent();
        if (ContextFamily::ensureCurrent()) firstThread = ContextFamily::currentNativeContext();
    }).join();
    std::thread([&] {
        if (ContextFamily::ensureCurrent()) secondThread = ContextFamily::currentNativeContext();
    }).join();
    EXPECT_FALSE(wasCurrentBefore);
    ASSERT_NE(firstThread, nullptr);
    ASSERT_NE(secondThread, nullptr);
    EXPECT_NE(firstThread, mainContext);
    EXPECT_NE(secondThread, mainContext);
    EXPECT_EQ(ContextFamily::currentNativeContext(), mainContext);
}

TEST_F(ContextFamilyTest, AThreadsContextIsLetGoWhenTheThreadEnds) {
    std::shared_ptr<GLContext> kept;
    std::thread([&] {
        ContextFamily::ensureCurrent();
        kept = ContextFamily::threadContext();
    }).join();
    ASSERT_TRUE(kept);
    // Were it still current on the finished thread, EGL would refuse it here.
    EXPECT_TRUE(kept->makeCurrent());
    kept->doneCurrent();
    EXPECT_TRUE(ContextFamily::ensureCurrent());
}

TEST_F(ContextFamilyTest, AReleasedThreadContextIsReplacedOnNextNeed) {
    bool releasedLeftNothingCurrent = false;
    bool madeAgain = false;
    std::thread([&] {
        ContextFamily::ensureCurrent();
        std::weak_ptr<GLContext> first = ContextFamily::threadContext();
        ContextFamily::releaseThreadContext();
        releasedLeftNothingCurrent = !ContextFamily::anyCurrent() && first.expired();
        madeAgain = ContextFamily::ensureCurrent() && ContextFamily::threadContext() != nullptr;
    }).join();
    EXPECT_TRUE(releasedLeftNothingCurrent);
    EXPECT_TRUE(madeAgain);
}

}  // namespace
}  // namespace quillora::gpu
