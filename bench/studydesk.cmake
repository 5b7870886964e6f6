# Benchmarks of studydesk (included from bench/CMakeLists.txt).
add_executable(bench_studydesk bench_studydesk.cpp)
target_link_libraries(bench_studydesk PRIVATE bench_bank studydesk_ui)
