# Tests of testdesk (included from tests/CMakeLists.txt; zelv_add_test is defined there).
zelv_add_test(tst_savedtests tst_savedtests.cpp LIBS testdesk_ui bankcraft_core)
zelv_add_test(tst_runjournal tst_runjournal.cpp LIBS testdesk_ui)
zelv_add_test(tst_qcardtest tst_qcardtest.cpp LIBS testdesk_ui)
zelv_add_test(testdesk_card_end_to_end testdesk_card_end_to_end.cpp LIBS testdesk_ui bankcraft_ui zelv_demo_lib)
