# The parlay board: a market reply of 1,000 parlay matches parsed and shown, and the figures of
# every parlay type of a full card.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(parlay_bench ${CMAKE_CURRENT_LIST_DIR}/parlay_bench.cpp)
target_link_libraries(parlay_bench PRIVATE ludora_boards benchmark::benchmark Qt6::Widgets)
target_compile_definitions(parlay_bench PRIVATE LUDORA_SKIN_DIR="${CMAKE_SOURCE_DIR}/skin/")
