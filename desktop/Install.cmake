# Installation into the usual places, and a Debian package of it.
include(GNUInstallDirs)

# Folders 0755 whatever the umask of the one who installs or packs, as far as mkdir lets it
# (cpack's scripts below mend the rest); files get 0644 and the program 0755 from install().
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The installed program finds Qt where the system keeps it: no RUNPATH of $ORIGIN, which
# qt_standard_project_setup() asks for.
set_target_properties(stopwatch PROPERTIES INSTALL_RPATH "")

# One name for the desktop file, the AppStream component and the theme icon; the program
# gives it to Qt so that desktops can match its windows to the desktop file.
set(STOPWATCH_APP_ID io.github.sekundomer.stopwatch)
target_compile_definitions(stopwatch PRIVATE STOPWATCH_APP_ID="${STOPWATCH_APP_ID}")

install(TARGETS stopwatch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${STOPWATCH_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${STOPWATCH_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The licence, where Debian keeps a package's copyright file.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(size 16 22 24 32 48 64 128 256 512)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/hicolor/${size}x${size}/apps/${STOPWATCH_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/hicolor/scalable/apps/${STOPWATCH_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The manual page and the changelog, compressed as Debian keeps them: without a name or a time
# in the gzip header, so that every build gives the same bytes.
find_program(STOPWATCH_GZIP gzip REQUIRED)
set(STOPWATCH_DOC_DIR ${CMAKE_CURRENT_BINARY_DIR}/doc)
foreach(doc stopwatch.1 changelog)
    add_custom_command(OUTPUT ${STOPWATCH_DOC_DIR}/${doc}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/${doc} ${STOPWATCH_DOC_DIR}/${doc}
        COMMAND ${STOPWATCH_GZIP} -9nf ${STOPWATCH_DOC_DIR}/${doc}
        DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${doc}
        VERBATIM)
endforeach()
add_custom_target(stopwatch_docs ALL
    DEPENDS ${STOPWATCH_DOC_DIR}/stopwatch.1.gz ${STOPWATCH_DOC_DIR}/changelog.gz)
install(FILES ${STOPWATCH_DOC_DIR}/stopwatch.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${STOPWATCH_DOC_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME changelog.Debian.gz)
# What lintian is told: the package is the project's own, with no Debian bug to close.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME stopwatch)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stopwatch)
set(CPACK_PACKAGE_VENDOR "Участники проекта «Секундомер»")
set(CPACK_PACKAGE_CONTACT "Участники проекта «Секундомер» <sekundomer@users.noreply.github.com>")
# In English, as Debian's tools and package lists expect; the program and the AppStream entry's
# translation keep the Russian.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lap timer whose window stays above the others")
set(CPACK_PACKAGE_DESCRIPTION [=[A small window, with a Russian interface, that stays on top of the others and
shows the elapsed time in large figures to the hundredth of a second; the task
bar button shows the running time too.

F5 starts, any other key takes a lap and Esc stops. A log keeps the time of
day of the start, of every lap and of the stop, and can be selected and
copied. The time counts on a clock that setting the system clock does not
move and that goes on while the computer sleeps. Only one copy runs at a time.]=])
set(CPACK_PACKAGE_INSTALL_DIRECTORY stopwatch)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The same modes, and so the same bytes, under any umask.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageModes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageModes.cmake)
# A Debian revision: the package's changelog is Debian's own.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window draws the faces of the form (Design::SansFace, Design::MonoFace) in Liberation Sans
# and Liberation Mono, their metric matches with Cyrillic; the toolkit's own texts (the log's
# menu, the message box) come from Qt's Russian translation.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-translations-l10n")
# Qt's Wayland plugin, for a Wayland session with no X server.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
# The files' times in the package: the last commit's, unless SOURCE_DATE_EPOCH says otherwise,
# so that two checkouts of one commit, or a source archive of it, build the same package. An
# archive made by git archive has the commit's time in desktop/source-date (see .gitattributes);
# in a checkout that file holds only the placeholder, and git tells the time.
file(READ ${CMAKE_CURRENT_LIST_DIR}/source-date STOPWATCH_SOURCE_DATE)
string(STRIP "${STOPWATCH_SOURCE_DATE}" STOPWATCH_SOURCE_DATE)
if(NOT STOPWATCH_SOURCE_DATE MATCHES "^[0-9]+$")
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE STOPWATCH_SOURCE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                        ERROR_QUIET)
    endif()
endif()
if(NOT STOPWATCH_SOURCE_DATE MATCHES "^[0-9]+$" AND NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    message(STATUS "No commit time: the package's files get the time of packing; "
                   "set SOURCE_DATE_EPOCH for a package that another build repeats")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/Package.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/Package.cmake
               @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/Package.cmake)
# cpack's source package, should one be made: the sources without build trees, packages and
# the repository. The source archive the README describes is git archive's.
set(CPACK_SOURCE_GENERATOR TGZ)
# Brackets, not backslashes, keep the patterns literal: cpack reads them from a file it writes.
string(REGEX REPLACE "([.+*?()$|])" "[\\1]" STOPWATCH_SOURCE_RE "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "^${STOPWATCH_SOURCE_RE}/([.]git|build|build-[^/]*|dist)(/|$)")
include(CPack)
