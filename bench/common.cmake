# Benchmarks of common (included from bench/CMakeLists.txt).
