# The handicap board: a generated market list reply of 1,000 and 5,000 matches parsed, decoded
# from GBK and parsed beside a bare iconv decode of the same bytes, and the parsed board built
# into a shown list.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(boards_bench ${CMAKE_CURRENT_LIST_DIR}/boards_bench.cpp)
target_link_libraries(boards_bench PRIVATE ludora_boards benchmark::benchmark Qt6::Widgets)
target_compile_definitions(boards_bench PRIVATE LUDORA_SKIN_DIR="${CMAKE_SOURCE_DIR}/skin/")
