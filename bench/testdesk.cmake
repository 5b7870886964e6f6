# Benchmarks of testdesk (included from bench/CMakeLists.txt).
