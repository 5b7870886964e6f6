# Tests of bankcraft (included from tests/CMakeLists.txt; zelv_add_test is defined there).
zelv_add_test(tst_bankdm tst_bankdm.cpp LIBS bankcraft_core)
zelv_add_test(tst_banklists tst_banklists.cpp LIBS bankcraft_ui)
zelv_add_test(tst_bankmain tst_bankmain.cpp LIBS bankcraft_ui)
zelv_add_test(bankcraft_lists_end_to_end bankcraft_lists_end_to_end.cpp LIBS bankcraft_ui testdesk_ui zelv_demo_lib)
zelv_add_test(tst_import tst_import.cpp LIBS bankcraft_import)
zelv_add_test(tst_qcards tst_qcards.cpp LIBS bankcraft_ui)
