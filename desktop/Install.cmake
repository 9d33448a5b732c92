# Installation into the usual places, and a Debian package of it.
include(GNUInstallDirs)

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
foreach(size 32 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/hicolor/${size}x${size}/apps/${STOPWATCH_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stopwatch)
set(CPACK_PACKAGE_VENDOR "Участники проекта «Секундомер»")
set(CPACK_PACKAGE_CONTACT "Участники проекта «Секундомер»")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Секундомер с отсечками, всегда поверх других окон")
set(CPACK_PACKAGE_DESCRIPTION "Небольшое окно с временем до сотых долей секунды и журналом отсечек.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY stopwatch)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window draws in Liberation Sans and Liberation Mono, the metric twins of its original faces;
# the toolkit's own texts (the log's menu, the message box) come from Qt's Russian translation.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-translations-l10n")
include(CPack)
