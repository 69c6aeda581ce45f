# Market replies through the parlay board's reader and the re-check of its bet card.
if(TARGET ludora_boards)
  add_executable(fuzz_parlay_board ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_parlay_board.cpp)
  target_link_libraries(fuzz_parlay_board PRIVATE ludora_boards)
  target_compile_options(fuzz_parlay_board PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_parlay_board PRIVATE -fsanitize=fuzzer)
endif()
