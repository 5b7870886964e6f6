# Tests of testdesk (included from tests/CMakeLists.txt; zelv_add_test is defined there).
zelv_add_test(tst_savedtests tst_savedtests.cpp LIBS testdesk_ui bankcraft_core)
zelv_add_test(tst_runjournal tst_runjournal.cpp LIBS testdesk_ui)
zelv_add_test(tst_qcardtest tst_qcardtest.cpp LIBS testdesk_ui)
