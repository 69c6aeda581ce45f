# The download notice, the in-play configuration, the heartbeat, login and account replies.
if(TARGET ludora_app)
  add_executable(fuzz_client_texts ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_client_texts.cpp)
  target_link_libraries(fuzz_client_texts PRIVATE ludora_app)
  target_compile_options(fuzz_client_texts PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_client_texts PRIVATE -fsanitize=fuzzer)
endif()
