add_executable(fuzz_base64 ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_base64.cpp)
target_link_libraries(fuzz_base64 PRIVATE ludora_base)
target_compile_options(fuzz_base64 PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_base64 PRIVATE -fsanitize=fuzzer)
