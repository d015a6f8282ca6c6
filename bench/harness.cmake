# The harness of the window benchmarks and the two windows they measure against each other:
# the demo program (main.cpp and the same core library, plus the first-frame signal) and a
# bare Qt window of 40 buttons.
add_executable(brenvo-demo-probe ${CMAKE_SOURCE_DIR}/src/app/main.cpp ${CMAKE_CURRENT_LIST_DIR}/show_signal.cpp)
target_compile_definitions(brenvo-demo-probe PRIVATE BRENVO_DEMO_BASE_DIR="${CMAKE_BINARY_DIR}/bench/demo")
target_link_libraries(brenvo-demo-probe PRIVATE brenvo_core)

add_executable(anchor-window ${CMAKE_CURRENT_LIST_DIR}/anchor_window.cpp ${CMAKE_CURRENT_LIST_DIR}/show_signal.cpp)
target_link_libraries(anchor-window PRIVATE Qt6::Widgets)

add_library(brenvo_bench_harness STATIC ${CMAKE_CURRENT_LIST_DIR}/harness.cpp)
target_link_libraries(brenvo_bench_harness PUBLIC Qt6::Core)
target_include_directories(brenvo_bench_harness PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(brenvo_bench_harness PRIVATE
  BRENVO_BENCH_DEMO="$<TARGET_FILE:brenvo-demo-probe>"
  BRENVO_BENCH_ANCHOR="$<TARGET_FILE:anchor-window>"
  BRENVO_SIM_PHONE_DIR="${CMAKE_SOURCE_DIR}/tests/sim/phone")
add_dependencies(brenvo_bench_harness brenvo-demo-probe anchor-window)
