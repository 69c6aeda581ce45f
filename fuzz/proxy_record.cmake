# The p.cnf record reader on arbitrary file contents.
# The net layer carries coverage instrumentation too, or the fuzzer would steer blind.
get_target_property(_ludora_net_options ludora_net COMPILE_OPTIONS)
if(NOT "-fsanitize=fuzzer-no-link" IN_LIST _ludora_net_options)
  target_compile_options(ludora_net PRIVATE -fsanitize=fuzzer-no-link)
endif()
add_executable(fuzz_proxy_record ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_proxy_record.cpp)
target_compile_options(fuzz_proxy_record PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_proxy_record PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_proxy_record PRIVATE ludora_net)
