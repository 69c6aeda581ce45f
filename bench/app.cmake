# Start-up of the client until its login window is shown, against a bare Qt program that shows
# one dialog; both on a private Xvfb display watched through XCB.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUDORA_XCB IMPORTED_TARGET xcb)
if(TARGET ludora AND LUDORA_XCB_FOUND)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  add_executable(app_bare_dialog ${CMAKE_CURRENT_LIST_DIR}/app_bare_dialog.cpp)
  target_link_libraries(app_bare_dialog PRIVATE ludora_options Qt6::Widgets)
  add_executable(app_bench ${CMAKE_CURRENT_LIST_DIR}/app_bench.cpp)
  target_link_libraries(app_bench PRIVATE ludora_options PkgConfig::LUDORA_XCB benchmark::benchmark)
  add_dependencies(app_bench ludora app_bare_dialog)
  target_compile_definitions(app_bench PRIVATE LUDORA_CLIENT="$<TARGET_FILE:ludora>"
                                               LUDORA_BARE_DIALOG="$<TARGET_FILE:app_bare_dialog>")
endif()
