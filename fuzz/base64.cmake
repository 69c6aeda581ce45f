add_executable(fuzz_base64 ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_base64.cpp)
target_link_libraries(fuzz_base64 PRIVATE ludora_base)
target_compile_options(fuzz_base64 PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_base64 PRIVATE -fsanitize=fuzzer)
# Coverage of the code under test, not only of the target itself. Options are de-duplicated,
# so every fragment that fuzzes the base layer may say this.
target_compile_options(ludora_base PRIVATE -fsanitize=fuzzer-no-link)
