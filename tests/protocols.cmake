# Tests of protocols (included from tests/CMakeLists.txt; zelv_add_test is defined there).
zelv_add_test(tst_duelist tst_duelist.cpp LIBS zelv_protocols)
