brenvo_add_bench(bench_rack_recipe ${CMAKE_CURRENT_LIST_DIR}/bench_rack_recipe.cpp ${CMAKE_CURRENT_LIST_DIR}/rack_run.cpp ${CMAKE_CURRENT_LIST_DIR}/stall_monitor.cpp)
target_link_libraries(bench_rack_recipe PRIVATE brenvo_bench_harness brenvo_test_support)
