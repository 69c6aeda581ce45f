# Replies through the private messages' reader.
if(TARGET ludora_messages)
  add_executable(fuzz_private_messages ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_private_messages.cpp)
  target_link_libraries(fuzz_private_messages PRIVATE ludora_messages)
  target_compile_options(fuzz_private_messages PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_private_messages PRIVATE -fsanitize=fuzzer)
endif()
