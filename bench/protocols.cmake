# Benchmarks of protocols (included from bench/CMakeLists.txt).
add_executable(bench_duelist bench_duelist.cpp)
target_link_libraries(bench_duelist PRIVATE zelv_protocols bench_bank)
