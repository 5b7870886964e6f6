# Tests of studydesk (included from tests/CMakeLists.txt; zelv_add_test is defined there).
zelv_add_test(tst_learn tst_learn.cpp tst_studydesk_fixture.h LIBS studydesk_ui)
zelv_add_test(tst_studydesk tst_studydesk.cpp tst_studydesk_fixture.h LIBS studydesk_ui)
zelv_add_test(studydesk_end_to_end studydesk_end_to_end.cpp tst_studydesk_fixture.h LIBS studydesk_ui zelv_demo_lib)
