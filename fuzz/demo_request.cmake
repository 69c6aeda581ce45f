# The demo service's request handling on arbitrary queries and chat bodies.
if(TARGET ludora_demo_server_lib)
  add_executable(fuzz_demo_request ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_demo_request.cpp)
  target_link_libraries(fuzz_demo_request PRIVATE ludora_demo_server_lib)
  target_compile_options(fuzz_demo_request PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_demo_request PRIVATE -fsanitize=fuzzer)
endif()
