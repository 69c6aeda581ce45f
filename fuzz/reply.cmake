# Reply splitting and the two reply readers on arbitrary wire bytes.
add_executable(fuzz_reply ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_reply.cpp)
target_link_libraries(fuzz_reply PRIVATE ludora_net)
target_compile_options(fuzz_reply PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_reply PRIVATE -fsanitize=fuzzer)
