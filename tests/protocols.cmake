# Tests of protocols (included from tests/CMakeLists.txt; zelv_add_test is defined there).
