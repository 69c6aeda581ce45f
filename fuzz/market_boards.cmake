# Market list replies through the other single-match, outright and index boards' parsers, and
# the bet dialogs' list readers.
if(TARGET ludora_boards)
  add_executable(fuzz_market_boards ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_market_boards.cpp)
  target_link_libraries(fuzz_market_boards PRIVATE ludora_boards)
  target_compile_options(fuzz_market_boards PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_market_boards PRIVATE -fsanitize=fuzzer)
endif()
