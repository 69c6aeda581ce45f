// main() of UI test programs: the UI layer's application object (offscreen) around GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "ui/application.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
            return RUN_ALL_TESTS();  // listing needs no display
        }
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    ludora::UIApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
