# The chart control: painting the odds trend with many points.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(chart_bench ${CMAKE_CURRENT_LIST_DIR}/chart_bench.cpp)
target_link_libraries(chart_bench PRIVATE ludora_ui benchmark::benchmark Qt6::Widgets)
target_compile_definitions(chart_bench PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
