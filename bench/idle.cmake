brenvo_add_bench(bench_idle ${CMAKE_CURRENT_LIST_DIR}/bench_idle.cpp)
target_link_libraries(bench_idle PRIVATE brenvo_bench_harness)
