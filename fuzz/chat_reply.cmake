# The chat's JSON reply readers on arbitrary bytes.
add_executable(fuzz_chat_reply ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_chat_reply.cpp)
target_link_libraries(fuzz_chat_reply PRIVATE ludora_messages)
target_compile_options(fuzz_chat_reply PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_chat_reply PRIVATE -fsanitize=fuzzer)
