# The Super Admin status refresh holds the UI thread for its one command; this measures how long.
if(TARGET brenvo_test_support)
  brenvo_add_bench(bench_security_status_stall ${CMAKE_CURRENT_LIST_DIR}/bench_security_status_stall.cpp
                   ${CMAKE_CURRENT_LIST_DIR}/stall_monitor.cpp)
  target_link_libraries(bench_security_status_stall PRIVATE brenvo_bench_harness brenvo_test_support)
endif()
