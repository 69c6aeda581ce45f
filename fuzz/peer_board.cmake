# Market replies through the peer board's reader, tree and offers list.
if(TARGET ludora_boards)
  add_executable(fuzz_peer_board ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_peer_board.cpp)
  target_link_libraries(fuzz_peer_board PRIVATE ludora_boards)
  target_compile_definitions(fuzz_peer_board PRIVATE LUDORA_SKIN_DIR="${CMAKE_SOURCE_DIR}/skin/")
  target_compile_options(fuzz_peer_board PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_peer_board PRIVATE -fsanitize=fuzzer)
endif()
