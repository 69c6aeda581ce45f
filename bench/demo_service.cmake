# Building the demo service's largest replies, in process and over HTTPS.
if(TARGET ludora_demo_server_lib)
  add_executable(demo_service_bench ${CMAKE_CURRENT_SOURCE_DIR}/demo_service_bench.cpp)
  target_link_libraries(demo_service_bench PRIVATE ludora_demo_server_lib benchmark::benchmark)
endif()
