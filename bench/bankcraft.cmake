# Benchmarks of bankcraft (included from bench/CMakeLists.txt).
add_executable(bench_import bench_import.cpp)
target_link_libraries(bench_import PRIVATE bankcraft_import)
add_executable(bench_bankcraft bench_bankcraft.cpp)
target_link_libraries(bench_bankcraft PRIVATE bankcraft_admin bench_bank)
add_executable(bench_queststats bench_queststats.cpp)
target_link_libraries(bench_queststats PRIVATE bankcraft_core bench_bank)
