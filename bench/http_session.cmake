# A whole session of the client over a distant link (a relay adding 50 ms each way) to the demo
# service in the same process: login to the first board, the eleven boards, a bet, the records;
# what each step costs in round trips and how many connections the session opened.
if(TARGET ludora_test_net AND TARGET ludora_test_ui AND TARGET ludora_app)
  add_executable(http_session_bench ${CMAKE_CURRENT_LIST_DIR}/http_session_bench.cpp)
  target_link_libraries(http_session_bench PRIVATE ludora_app ludora_demo_server_lib
                                                   ludora_test_net ludora_test_ui
                                                   benchmark::benchmark)
  target_compile_definitions(http_session_bench PRIVATE
                             LUDORA_SKIN_DIR="${CMAKE_SOURCE_DIR}/skin/")
endif()
