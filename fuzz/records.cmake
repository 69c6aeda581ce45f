# Replies through the ten record lists with their detail tables, and the account records.
if(TARGET ludora_records)
  add_executable(fuzz_records ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_records.cpp)
  target_link_libraries(fuzz_records PRIVATE ludora_records)
  target_compile_definitions(fuzz_records PRIVATE LUDORA_SKIN_DIR="${CMAKE_SOURCE_DIR}/skin/")
  target_compile_options(fuzz_records PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_records PRIVATE -fsanitize=fuzzer)
endif()
