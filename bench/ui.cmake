# UI layer: a list of rows built from a template, beside the same rows as plain Qt widgets.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(ui_bench ${CMAKE_CURRENT_LIST_DIR}/ui_bench.cpp)
target_link_libraries(ui_bench PRIVATE ludora_ui benchmark::benchmark Qt6::Widgets)
target_compile_definitions(ui_bench PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
