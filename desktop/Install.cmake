# Installation into the usual places.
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
foreach(size 32 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/hicolor/${size}x${size}/apps/${STOPWATCH_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
