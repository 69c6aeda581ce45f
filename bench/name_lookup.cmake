# UI layer: finding controls by name in a large window, and building template rows, with the
# paint manager's name index beside the tree walk it replaced.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(name_lookup_bench ${CMAKE_CURRENT_LIST_DIR}/name_lookup_bench.cpp)
target_link_libraries(name_lookup_bench PRIVATE ludora_ui benchmark::benchmark Qt6::Widgets)
target_compile_definitions(name_lookup_bench PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
