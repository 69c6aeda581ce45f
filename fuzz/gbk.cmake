add_executable(fuzz_gbk ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_gbk.cpp)
target_link_libraries(fuzz_gbk PRIVATE ludora_base)
target_compile_options(fuzz_gbk PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_gbk PRIVATE -fsanitize=fuzzer)
