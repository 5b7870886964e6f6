# Tests of bankcraft (included from tests/CMakeLists.txt; zelv_add_test is defined there).
zelv_add_test(tst_import tst_import.cpp LIBS bankcraft_import)
