# Benchmarks of bankcraft (included from bench/CMakeLists.txt).
