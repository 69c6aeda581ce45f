# The demo service under many simulated users (a program of its own, not a Google Benchmark):
# run it from an optimised build for the figures; a short run of it is a test, so that the
# money checks run in CI.
if(TARGET ludora_demo_server_lib)
  add_executable(demo_load ${CMAKE_CURRENT_SOURCE_DIR}/demo_load.cpp
                           ${CMAKE_CURRENT_SOURCE_DIR}/demo_load_user.cpp
                           ${CMAKE_CURRENT_SOURCE_DIR}/demo_load_money.cpp)
  target_include_directories(demo_load PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(demo_load PRIVATE ludora_demo_server_lib)
  if(LUDORA_TESTS)
    add_test(NAME DemoLoad.MoneyHoldsUnderAShortLoad
             COMMAND demo_load --users 12 --threads 4 --seconds 120 --max-requests 400)
    set_tests_properties(DemoLoad.MoneyHoldsUnderAShortLoad PROPERTIES TIMEOUT 240)
  endif()
endif()
