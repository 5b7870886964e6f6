# Tests of bankcraft (included from tests/CMakeLists.txt; zelv_add_test is defined there).
