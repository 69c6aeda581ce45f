# The d.cnf reader on arbitrary file contents.
add_executable(fuzz_saved_host ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_saved_host.cpp)
target_link_libraries(fuzz_saved_host PRIVATE ludora_net)
target_compile_options(fuzz_saved_host PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_saved_host PRIVATE -fsanitize=fuzzer)
