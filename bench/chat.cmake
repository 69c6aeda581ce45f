# The chat window with a long conversation: one more bubble added and scrolled to.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(chat_bench ${CMAKE_CURRENT_LIST_DIR}/chat_bench.cpp)
target_link_libraries(chat_bench PRIVATE ludora_messages benchmark::benchmark Qt6::Widgets)
target_compile_definitions(chat_bench PRIVATE LUDORA_SKIN_DIR="${CMAKE_SOURCE_DIR}/skin/")
