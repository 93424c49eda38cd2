# Installing: the suite's programs find one another beside the running
# executable, so all of them go into one folder of their own, and only the
# lower-case commands land on the PATH.
#   bin/volan                  starts the weaving menu (a link to VOLAN)
#   bin/volan-print ...        the command-line tools, where they are built
#   libexec/volan/NAME         every program of the suite
#   share/man/man1/*.1         the manual pages
include(GNUInstallDirs)

set(VOLAN_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/volan)

get_property(volan_programs GLOBAL PROPERTY VOLAN_PROGRAMS)
install(TARGETS ${volan_programs} RUNTIME DESTINATION ${VOLAN_PROGRAM_DIR})

# A relative link, so the installed tree can be moved (DESTDIR, a package)
# and the menu still finds its programs: /proc/self/exe names the link's
# target, not the link.
file(RELATIVE_PATH volan_link_target ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBEXECDIR}/volan/VOLAN)
file(CREATE_LINK ${volan_link_target} ${CMAKE_CURRENT_BINARY_DIR}/volan SYMBOLIC)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/volan DESTINATION ${CMAKE_INSTALL_BINDIR})

set(volan_manual_pages ${PROJECT_SOURCE_DIR}/man/volan.1)
foreach(tool volan-print volan-picture volan-draft volan-web volan-loom)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    list(APPEND volan_manual_pages ${PROJECT_SOURCE_DIR}/man/${tool}.1)
  endif()
endforeach()
install(FILES ${volan_manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The manual pages are linted with the test suite, all of them, installed or not.
if(BUILD_TESTING)
  find_program(MANDOC mandoc)
  if(MANDOC)
    file(GLOB volan_all_pages ${PROJECT_SOURCE_DIR}/man/*.1)
    add_test(NAME manual_pages_lint COMMAND ${MANDOC} -T lint -W warning ${volan_all_pages})
  else()
    message(STATUS "mandoc not found (mandoc): the manual pages are not linted")
  endif()
endif()
