# The over/under, win/draw/lose, odd/even, correct-score, outright and index boards beside the
# handicap board: generated replies of 1,000 and 5,000 matches parsed and built into a list.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(market_boards_bench ${CMAKE_CURRENT_LIST_DIR}/market_boards_bench.cpp)
target_link_libraries(market_boards_bench PRIVATE ludora_boards benchmark::benchmark Qt6::Widgets)
target_compile_definitions(market_boards_bench PRIVATE LUDORA_SKIN_DIR="${CMAKE_SOURCE_DIR}/skin/")
