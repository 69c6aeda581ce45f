# The peer market board: a generated market reply of one bet kind parsed, and the parsed kind
# built into the tree with the first outcome's offers shown.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(peer_board_bench ${CMAKE_CURRENT_LIST_DIR}/peer_board_bench.cpp)
target_link_libraries(peer_board_bench PRIVATE ludora_boards benchmark::benchmark Qt6::Widgets)
target_compile_definitions(peer_board_bench PRIVATE LUDORA_SKIN_DIR="${CMAKE_SOURCE_DIR}/skin/")
