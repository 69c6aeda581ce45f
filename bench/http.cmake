# 200 sequential HTTPS GETs of a small reply from a loopback server: through HttpTask, and the
# same requests made by the curl command-line tool (one process each) and by libcurl with one
# handle kept (a new connection each, and one connection reused). The local server comes from
# the test support, so the benchmark is built with the tests.
if(TARGET ludora_test_net)
  add_executable(http_bench ${CMAKE_CURRENT_LIST_DIR}/http_bench.cpp)
  target_link_libraries(http_bench PRIVATE ludora_net ludora_test_net benchmark::benchmark)
endif()
