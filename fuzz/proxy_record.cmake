# The p.cnf record reader on arbitrary file contents.
add_executable(fuzz_proxy_record ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_proxy_record.cpp)
target_link_libraries(fuzz_proxy_record PRIVATE ludora_net)
target_compile_options(fuzz_proxy_record PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_proxy_record PRIVATE -fsanitize=fuzzer)
