# Market list replies through the handicap board's parser.
if(TARGET ludora_boards)
  add_executable(fuzz_boards ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_boards.cpp)
  target_link_libraries(fuzz_boards PRIVATE ludora_boards)
  target_compile_options(fuzz_boards PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_boards PRIVATE -fsanitize=fuzzer)
endif()
