# Reply splitting and the two reply readers on arbitrary wire bytes.
add_executable(fuzz_reply ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_reply.cpp)
target_link_libraries(fuzz_reply PRIVATE ludora_net)
target_compile_options(fuzz_reply PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_reply PRIVATE -fsanitize=fuzzer)
# Coverage of the code under test as well (options are de-duplicated across fragments).
target_compile_options(ludora_net PRIVATE -fsanitize=fuzzer-no-link)
target_compile_options(ludora_base PRIVATE -fsanitize=fuzzer-no-link)
