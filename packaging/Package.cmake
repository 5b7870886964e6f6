# The Debian package of the suite (scripts/package.sh): the three programs and zelv-demo in /usr/bin,
# the schema scripts and a ready demo under /usr/share/zelv, desktop entries, icons, manual pages.
include(GNUInstallDirs)

option(ZELV_PACKAGE "Prepare the demo data that the Debian package ships" OFF)

# The package needs only the programs and its files: installing does not build everything first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(ZELV_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(ZELV_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/zelv)

install(TARGETS testdesk bankcraft studydesk zelv-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The programs find these beside their own folder (../share/zelv/db).
install(FILES db/ZELV_BTZ.sql db/ZELV_Person.sql db/ZELV_Prot.sql DESTINATION ${ZELV_SHARE_DIR}/db)

foreach(program testdesk bankcraft studydesk)
  install(FILES ${ZELV_PACKAGING_DIR}/desktop/zelv-${program}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${ZELV_PACKAGING_DIR}/icons/zelv-${program}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endforeach()

# Manual pages and the changelog are compressed as Debian wants them: gzip -9, without a time stamp.
set(zelv_compressed)
foreach(page testdesk bankcraft studydesk zelv-demo)
  set(page_in ${CMAKE_BINARY_DIR}/packaging/${page}.1)
  configure_file(${ZELV_PACKAGING_DIR}/man/${page}.1 ${page_in} @ONLY)
  list(APPEND zelv_compressed ${page_in})
endforeach()
configure_file(${ZELV_PACKAGING_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
list(APPEND zelv_compressed ${CMAKE_BINARY_DIR}/packaging/changelog)
set(zelv_gz)
foreach(file ${zelv_compressed})
  add_custom_command(OUTPUT ${file}.gz COMMAND gzip -9nc ${file} > ${file}.gz DEPENDS ${file} VERBATIM)
  list(APPEND zelv_gz ${file}.gz)
endforeach()
add_custom_target(zelv_package_docs ALL DEPENDS ${zelv_gz})
foreach(page testdesk bankcraft studydesk zelv-demo)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz ${ZELV_PACKAGING_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A ready demo (databases and library) for copying to a server or a shared folder; the first start
# writes a fresh one into the user's own folder.
if(ZELV_PACKAGE)
  set(zelv_demo_dir ${CMAKE_BINARY_DIR}/packaging/demo)
  add_custom_command(OUTPUT ${zelv_demo_dir}/Base/ZELV_BTZ.demo
                     COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:zelv-demo> ${zelv_demo_dir} --force
                     DEPENDS zelv-demo VERBATIM)
  add_custom_target(zelv_package_demo ALL DEPENDS ${zelv_demo_dir}/Base/ZELV_BTZ.demo)
  install(DIRECTORY ${zelv_demo_dir}/ DESTINATION ${ZELV_SHARE_DIR}/demo
          FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
          DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZELV")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "training and knowledge testing of an enterprise's staff")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "ZELV maintainers <zelv@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# The synopsis is the summary above; this is the long description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Three desktop programs around one question bank: testdesk, the testing station;\n\
bankcraft, the designer of the question bank (with command-line actions for\n\
scheduled jobs); studydesk, self-study. They share three Firebird databases\n\
(question bank, personnel, protocols) and a library of HTML documents.\n\
zelv-demo writes the demo databases and library. The interface is Russian.")
# The libraries the programs link (Qt 6, the Firebird client libfbclient2) are found by dpkg-shlibdeps; what they
# load at run time is named here: the embedded engine that opens local database files, Qt's Russian
# translations and the fonts of reports and pictures.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, qt6-translations-l10n, fonts-dejavu-core")
include(CPack)
