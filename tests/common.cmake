# Tests of common (included from tests/CMakeLists.txt; zelv_add_test is defined there).
zelv_add_test(tst_reconnect tst_reconnect.cpp)

# Local files shared by processes, in folders of any name; the helper is the second process.
add_executable(zelv_share_helper helpers/zelv_share_helper.cpp)
target_link_libraries(zelv_share_helper PRIVATE zelv_db zelv_app)
zelv_add_test(tst_localfiles tst_localfiles.cpp)
target_compile_definitions(tst_localfiles PRIVATE ZELV_DEMO_EXE="$<TARGET_FILE:zelv-demo>"
                                                  ZELV_SHARE_HELPER="$<TARGET_FILE:zelv_share_helper>")
add_dependencies(tst_localfiles zelv-demo zelv_share_helper)
# The same program once more as an ordinary user (not root, not in the engine's group).
add_test(NAME tst_localfiles_ordinary_user
         COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/as-ordinary-user.sh $<TARGET_FILE:tst_localfiles>)
set_tests_properties(tst_localfiles_ordinary_user PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)

# The start of every program, under a system locale that is not Russian.
zelv_add_test(tst_startup tst_startup.cpp LIBS zelv_ui zelv_protocols)
target_compile_definitions(tst_startup PRIVATE ZELV_STUDYDESK_EXE="$<TARGET_FILE:studydesk>")
add_dependencies(tst_startup studydesk)
set_tests_properties(tst_startup PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;LANGUAGE=")

# The first start of an installed program in a user's data folder without databases.
zelv_add_test(tst_firststart tst_firststart.cpp LIBS zelv_ui)

# --help and --version of the three programs, without a display.
zelv_add_test(tst_program_options tst_program_options.cpp LIBS zelv_ui)
target_compile_definitions(tst_program_options PRIVATE ZELV_TESTDESK_EXE="$<TARGET_FILE:testdesk>"
                           ZELV_BANKCRAFT_EXE="$<TARGET_FILE:bankcraft>" ZELV_STUDYDESK_EXE="$<TARGET_FILE:studydesk>")
add_dependencies(tst_program_options testdesk bankcraft studydesk)
