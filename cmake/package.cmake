# `make deb` builds volan_<version>_<arch>.deb from the install rules with
# CPack. Its library dependencies are read from the binaries (dpkg-shlibdeps);
# libpng, which volan-draft writes its pictures with, comes so, with its
# version ("libpng16-16 (>= 1.6.2-1)"). The fonts the tools draw with are
# named here, as no binary links them, and so is SQLite, which the programs
# load only when they first keep a place (VOLAN_PACKAGE_DEPENDS).
set(CPACK_PACKAGE_NAME volan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Volan weaving suite")
set(CPACK_PACKAGE_CONTACT "Volan weaving suite maintainers <maintainers@users.noreply.c-seed-dedd7292.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "question-and-answer programs for handweavers")
set(CPACK_PACKAGE_DESCRIPTION
    "A weaving menu and the programs it starts: materials cost estimates,\n"
    "fabric analysis for tie-up and treadling, two-shuttle pattern design,\n"
    "letter drafts, a drawdown lesson and a drawdown program that opens WIF\n"
    "drafts, each in a console screen of 80 by 25 characters.")
if(TARGET volan-print OR TARGET volan-picture OR TARGET volan-draft)
  list(APPEND CPACK_PACKAGE_DESCRIPTION
       "\nCommand-line tools turn printer output into PDF, saved designs\n"
       "into pictures and WIF drafts into drawings.")
endif()
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress_manuals.cmake)

set(CPACK_DEBIAN_PACKAGE_NAME volan)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(volan_font_packages)
if(TARGET volan-print OR TARGET volan-draft)
  list(APPEND volan_font_packages fonts-dejavu-core)
endif()
if(TARGET volan-picture OR TARGET volan-web)
  list(APPEND volan_font_packages console-setup-linux)
endif()
get_property(volan_loaded_packages GLOBAL PROPERTY VOLAN_PACKAGE_DEPENDS)
set(volan_named_packages ${volan_font_packages} ${volan_loaded_packages})
list(JOIN volan_named_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

set(CPACK_GENERATOR DEB)
include(CPack)
