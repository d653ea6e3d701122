#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // ctest runs many GPU tests at once: keep each software rasteriser to a few threads.
    setenv("LP_NUM_THREADS", "2", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
