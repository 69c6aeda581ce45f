# The bet records: a week of a heavy user's records (5,000 rows in one reply) parsed and
# shown, and switching between two filled pages.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(records_bench ${CMAKE_CURRENT_LIST_DIR}/records_bench.cpp)
target_link_libraries(records_bench PRIVATE ludora_records benchmark::benchmark Qt6::Widgets)
target_compile_definitions(records_bench PRIVATE LUDORA_SKIN_DIR="${CMAKE_SOURCE_DIR}/skin/")
