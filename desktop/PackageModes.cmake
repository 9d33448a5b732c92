# Run by cpack: the package's modes whatever the umask of the one who packs. The staging folders
# are made by mkdir, which the umask cuts (install() makes files 0644 and the program 0755 by
# itself); the .deb's ar headers keep the modes its three members had on disk.
# Before packing: the staged files. After: the packages, named in CPACK_PACKAGE_FILES.
if(NOT DEFINED CPACK_PACKAGE_FILES)
    file(GLOB_RECURSE dirs LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
    list(FILTER dirs EXCLUDE REGEX "^$")
    set(folders "${CPACK_TEMPORARY_DIRECTORY}")
    foreach(path IN LISTS dirs)
        if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
            list(APPEND folders "${path}")
        endif()
    endforeach()
    file(CHMOD ${folders} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    return()
endif()

# Each ar member header: name 16, time 12, owner 6, group 6, mode 8, size 10, "`\n".
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    file(SIZE "${package}" total)
    set(at 8)
    while(at LESS total)
        file(READ "${package}" header OFFSET ${at} LIMIT 60)
        string(SUBSTRING "${header}" 48 10 size)
        string(STRIP "${size}" size)
        if(NOT size MATCHES "^[0-9]+$")
            message(FATAL_ERROR "${package}: no ar member at ${at}")
        endif()
        math(EXPR mode_at "${at} + 40")
        execute_process(
            COMMAND sh -c "printf '100644  ' | dd of=\"$1\" bs=1 seek=\"$2\" conv=notrunc \
                           status=none" sh "${package}" ${mode_at}
            RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "${package}: the mode at ${mode_at} could not be written")
        endif()
        math(EXPR at "${at} + 60 + ${size} + ${size} % 2")
    endwhile()
endforeach()
