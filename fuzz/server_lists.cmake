# Server-supplied lists: the remote host list file and the update check's version file.
add_executable(fuzz_server_lists ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_server_lists.cpp)
target_link_libraries(fuzz_server_lists PRIVATE ludora_net)
target_compile_options(fuzz_server_lists PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_server_lists PRIVATE -fsanitize=fuzzer)
