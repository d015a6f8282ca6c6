brenvo_add_bench(bench_rack ${CMAKE_CURRENT_LIST_DIR}/bench_rack.cpp ${CMAKE_CURRENT_LIST_DIR}/rack_run.cpp ${CMAKE_CURRENT_LIST_DIR}/stall_monitor.cpp)
target_link_libraries(bench_rack PRIVATE brenvo_bench_harness brenvo_test_support)
