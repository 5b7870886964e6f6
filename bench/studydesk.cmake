# Benchmarks of studydesk (included from bench/CMakeLists.txt).
