# Replies through the match results, match history and odds history readers.
if(TARGET ludora_matchinfo)
  add_executable(fuzz_match_info ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_match_info.cpp)
  target_link_libraries(fuzz_match_info PRIVATE ludora_matchinfo)
  target_compile_options(fuzz_match_info PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_match_info PRIVATE -fsanitize=fuzzer)
endif()
