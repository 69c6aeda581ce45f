# Decoding and splitting a market reply, against a bare iconv decode of the same bytes.
add_executable(reply_bench ${CMAKE_CURRENT_SOURCE_DIR}/reply_bench.cpp)
target_link_libraries(reply_bench PRIVATE ludora_net benchmark::benchmark)
